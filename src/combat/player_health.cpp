/*
 * Subtracts damage with no lower limit, so health can go negative.
 */
#include "combat/player_health.h"

namespace brakmoor {

void PlayerHealth::TakeDamage(float damage) { health -= damage; }

}  // namespace brakmoor
