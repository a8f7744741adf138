#pragma once
// What a renderer draws for a visible 3D object that has no collision volume to show: a
// primitive shape of a size and colour, centred on the object (in its local space).

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Quad };

class PrimitiveMesh final : public Component {
 public:
  PrimitiveMesh() = default;
  PrimitiveMesh(MeshShape s, Vector3 sz, Color c, Vector3 ctr = {}) : shape(s), size(sz), color(c), center(ctr) {}

  MeshShape shape = MeshShape::Box;
  Vector3 size = Vector3::one();  // full extents; a capsule or cylinder stands along Y
  Color color = Color::white();
  Vector3 center;
};

}  // namespace brakmoor
