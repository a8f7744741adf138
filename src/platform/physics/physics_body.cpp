/*
 * Registers a body with the physics world while it is enabled and answers for its velocity from
 * there, or from the body's own copies when unregistered.
 */
#include "platform/physics/physics_body.h"

#include "platform/device.h"
#include "platform/physics/physics_world.h"

namespace brakmoor {

PhysicsBody::~PhysicsBody() {
  if (physics_) physics_->Remove(*this, true);
}

void PhysicsBody::OnEnabled() { device().Subsystem<PhysicsWorld>().Add(*this); }

void PhysicsBody::OnDisabled() {
  if (physics_) physics_->Remove(*this, false);
}

Vector3 PhysicsBody::velocity() const { return physics_ ? physics_->VelocityOf(*this, false) : velocity_; }
Vector3 PhysicsBody::angularVelocity() const { return physics_ ? physics_->VelocityOf(*this, true) : angularVelocity_; }

// The copy is written too, because VelocityOf answers from it while the body is kinematic.
void PhysicsBody::SetVelocity(Vector3 v) {
  velocity_ = v;
  if (physics_) physics_->SetVelocityOf(*this, v, false);
}

void PhysicsBody::SetAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  if (physics_) physics_->SetVelocityOf(*this, w, true);
}

}  // namespace brakmoor
