/*
 * Hangs the weapon on the hand at creation; without a hand its parent stays unchanged.
 */
#include "combat/weapons/weapon_handler.h"

#include "platform/scene_object.h"

namespace brakmoor {

void WeaponHandler::OnCreate() {
  if (hand) transform().SetParent(&hand->transform(), false);
}

}  // namespace brakmoor
