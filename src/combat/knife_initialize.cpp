/*
 * Spawns a knife at this object's position on enabling and sends it along the camera's view.
 */
#include "combat/knife_initialize.h"

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"

namespace brakmoor {

void KnifeInitialize::OnEnable() {
  GameObject* cam = world().FindWithTag("MainCamera");
  const Camera* camera = cam ? cam->GetComponent<Camera>() : nullptr;
  // Viewport (0.5, 0.5) is the centre of the view; without a camera the knife follows this
  // object's own forward.
  const Vector3 direction = camera ? camera->ViewportPointToRay({0.5f, 0.5f, 0}).direction : transform().forward();
  GameObject* k = world().Instantiate(knife, transform().position(), Quaternion::Euler(0, 90, 0));
  if (!k) return;
  if (auto* body = k->GetComponent<PhysicsBody>()) body->SetVelocity(direction * kSpeed);
  world().Destroy(*k, kLifetime);
}

}  // namespace brakmoor
