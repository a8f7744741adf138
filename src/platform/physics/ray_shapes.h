#pragma once
// Exact ray tests against the volumes' primitive shapes, in the shape's own frame (centred
// at the origin, a capsule along one axis). A ray that starts inside a shape does not hit
// it. `direction` is a unit vector; a hit is nearer than `maxDistance`.

#include <optional>

#include "platform/math.h"

namespace brakmoor::ray_shapes {

struct Hit {
  float distance;
  Vector3 normal;  // unit, outward
};

std::optional<Hit> Box(Vector3 origin, Vector3 direction, Vector3 halfExtents, float maxDistance);
std::optional<Hit> Sphere(Vector3 origin, Vector3 direction, float radius, float maxDistance);
// A capsule whose cylinder runs from -halfLength to +halfLength along `axis` (0 x, 1 y, 2 z).
std::optional<Hit> Capsule(Vector3 origin, Vector3 direction, float radius, float halfLength, int axis,
                           float maxDistance);

}  // namespace brakmoor::ray_shapes
