#pragma once
// Collision volumes. A volume belongs to the physics body on its own object when there is
// one; otherwise it is a fixed volume that follows its object's transform, so an object
// that code moves by setting its position (the player, an enemy walking on the navigation
// mesh) still stops bodies, is hit by casts and enters triggers.
//
// The fields are plain values, set like an editor would; the physics world picks up a
// change (a crouching player's shorter capsule) at its next step. Each volume's shape and
// size are also what a renderer draws for it.

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

class PhysicsWorld;

enum class ColliderShape { Box, Capsule, Sphere };
const char* ToString(ColliderShape shape);

class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape shape() const { return shape_; }

  // A trigger stops nothing; it reports each volume that enters it (OnTriggerEntry).
  bool isTrigger = false;
  // The volume's centre relative to its object, in the object's local space.
  Vector3 center;
  // 0..31; casts choose the layers they see with a mask.
  int layer = 0;

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  void OnEnabled() final;
  void OnDisabled() final;

 private:
  friend class PhysicsWorld;

  ColliderShape shape_;
  PhysicsWorld* physics_ = nullptr;  // while registered
};

// A box of `size` (full edge lengths) around `center`.
class BoxVolume final : public Collider {
 public:
  explicit BoxVolume(Vector3 s = Vector3::one(), Vector3 c = {}) : Collider(ColliderShape::Box), size(s) { center = c; }
  Vector3 size;
};

// A sphere of `radius` around `center`.
class SphereVolume final : public Collider {
 public:
  explicit SphereVolume(float r = 0.5f, Vector3 c = {}) : Collider(ColliderShape::Sphere), radius(r) { center = c; }
  float radius;
};

enum class Axis { X, Y, Z };

// A capsule along `axis`: `height` is its full length, end caps included.
class CapsuleVolume final : public Collider {
 public:
  explicit CapsuleVolume(float r = 0.5f, float h = 2, Vector3 c = {}, Axis a = Axis::Y)
      : Collider(ColliderShape::Capsule), radius(r), height(h), axis(a) {
    center = c;
  }
  float radius;
  float height;
  Axis axis;
};

}  // namespace brakmoor
