/*
 * Counts hits down from 3 and destroys the cover's object at 0.
 */
#include "combat/projectiles/destroy_protection.h"

#include "platform/world.h"

namespace brakmoor {

void DestroyProtection::TakeDamage() {
  health -= 1;
  if (health <= 0) world().Destroy(sceneObject());
}

}  // namespace brakmoor
