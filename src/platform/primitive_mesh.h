#pragma once
// What a renderer draws for a visible 3D object that has no collision volume to show: a
// primitive shape of a size and colour, centred on the object (in its local space).

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

enum class MeshShape : std::uint8_t { Box, Sphere, Capsule, Cylinder, Quad };

// What a mesh's surface looks like besides its colour.
enum class MeshSurface : std::uint8_t {
  Plain,
  Dirt,  // ground: a procedural texture each, distinct from the others
  Grass,
  Concrete,
  Glow,  // lit by nothing and casting no shadow: flashes, tracers, sparks, trails
};

class PrimitiveMesh final : public Component {
 public:
  PrimitiveMesh() = default;
  PrimitiveMesh(MeshShape s, Vector3 sz, Color c, Vector3 ctr = {}) : shape(s), size(sz), color(c), center(ctr) {}

  MeshShape shape = MeshShape::Box;
  Vector3 size = Vector3::one();  // full extents; a capsule or cylinder stands along Y
  Color color = Color::white();
  Vector3 center;
  MeshSurface surface = MeshSurface::Plain;
};

}  // namespace brakmoor
