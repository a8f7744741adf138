/*
 * Stamps an effect with the game time at which it starts.
 */
#include "platform/render/figure.h"
#include "platform/time.h"

namespace brakmoor {

void EffectLook::OnStart() { born = time().time; }

}  // namespace brakmoor
