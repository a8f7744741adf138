/*
 * Sends a missile off along the main camera's forward direction, or along its own if there is no
 * such camera, and removes it on contact.
 */
#include "combat/missile.h"

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"

namespace brakmoor {

void Missile::LaunchMissile() {
  GameObject* cam = world().FindWithTag("MainCamera");
  const Vector3 velocity = (cam ? cam->transform().forward() : transform().forward()) * static_cast<float>(speed);
  // Without a physics body the missile is turned but gets no velocity.
  if (auto* body = gameObject().GetComponent<PhysicsBody>()) body->SetVelocity(velocity);
  transform().SetRotation(Quaternion::LookRotation(velocity));
}

void Missile::OnContact(const Contact&) { world().Destroy(gameObject()); }

}  // namespace brakmoor
