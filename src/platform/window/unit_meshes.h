#pragma once
// The unit primitives every mesh item is drawn from: positions and normals, triangles whose
// vertices turn counter-clockwise about the outward normal.

#include <vector>

#include "platform/primitive_mesh.h"

namespace brakmoor {

struct MeshVertex {
  float position[3];
  float normal[3];
};

// Box and quad of side 1, sphere of diameter 1, cylinder of diameter 1 and height 1 along Y;
// all centred on the origin. The quad lies in the XY plane, seen from -Z.
std::vector<MeshVertex> UnitMesh(MeshShape shape);

}  // namespace brakmoor
