#pragma once
// What a contact hook is told: the other volume (and its shape and object), which of our
// volumes it touched, and where.

#include "platform/math.h"
#include "platform/physics/collider.h"

namespace brakmoor {

class SceneObject;

struct Contact {
  Collider& collider;      // the other volume
  Collider& thisCollider;  // ours
  ColliderShape shape;     // the other volume's shape
  Vector3 point;           // on the other volume's surface
  Vector3 normal;          // unit, pointing from the other volume toward ours

  SceneObject& sceneObject() const { return collider.sceneObject(); }
};

}  // namespace brakmoor
