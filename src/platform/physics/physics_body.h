#pragma once
// A physics body moves its object: the solver integrates its velocity (and gravity) every
// step and writes the result back to the object's transform. The non-trigger volumes on the
// same object are its shape. A kinematic body is moved by code instead and pushes dynamic
// bodies out of its way.
//
// Fast bodies with one volume are swept between steps, so a bullet at 70 units per second
// cannot pass through a thin box in a single frame.

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

class PhysicsWorld;

class PhysicsBody final : public Component {
 public:
  ~PhysicsBody() override;

  // Read at the next step when changed.
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  float drag = 0;             // fraction of the linear velocity lost per second, 0..1
  float angularDrag = 0.05f;  // the same for the spin

  // World space, units per second (and radians per second for the spin).
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);

 protected:
  void OnEnabled() final;
  void OnDisabled() final;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* physics_ = nullptr;  // while registered
  Vector3 velocity_;                 // kept while the body is not in the world
  Vector3 angularVelocity_;
};

}  // namespace brakmoor
