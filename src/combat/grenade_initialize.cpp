/*
 * Throws a grenade from this object's position each time the component is enabled.
 */
#include "combat/grenade_initialize.h"

#include "platform/game_object.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"

namespace brakmoor {

void GrenadeInitialize::OnEnable() {
  GameObject* g = world().Instantiate(grenade, transform().position());
  if (!g) return;
  // Only the direction comes from the player; forward 10 and up 5 give a launch speed of about
  // 11.2.
  const Transform& thrower = player ? player->transform() : transform();
  if (auto* body = g->GetComponent<PhysicsBody>()) body->SetVelocity(thrower.forward() * 10 + thrower.up() * 5);
  world().Destroy(*g, kLifetime);
}

}  // namespace brakmoor
