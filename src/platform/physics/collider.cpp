/*
 * Ties a collider's registration to its lifetime: enabling adds it to the physics world, disabling
 * removes it, and destruction removes it with the tearing-down flag, so its half-gone object is
 * not rebuilt.
 */
#include "platform/physics/collider.h"

#include "platform/device.h"
#include "platform/physics/physics_world.h"

namespace brakmoor {

const char* ToString(ColliderShape shape) {
  switch (shape) {
    case ColliderShape::Box:
      return "box";
    case ColliderShape::Capsule:
      return "capsule";
    case ColliderShape::Sphere:
      return "sphere";
  }
  return "?";
}

Collider::~Collider() {
  if (physics_) physics_->Remove(*this, true);
}

void Collider::OnEnabled() { device().Subsystem<PhysicsWorld>().Add(*this); }

void Collider::OnDisabled() {
  if (physics_) physics_->Remove(*this, false);
}

}  // namespace brakmoor
