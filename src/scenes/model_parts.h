#pragma once
// Pieces of the models that templates are built from: a visible part (a primitive mesh of a
// size and colour for the renderer) and an invisible point (a muzzle, a hand, a spawn point).

#include <string>

#include "platform/primitive_mesh.h"
#include "platform/world.h"

namespace brakmoor {

inline GameObject& Part(GameObject& parent, const std::string& name, Vector3 at, MeshShape shape, Vector3 size,
                        Color colour) {
  GameObject& o = parent.world().CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  o.AddComponent<PrimitiveMesh>(shape, size, colour);
  return o;
}

inline GameObject& Point(GameObject& parent, const std::string& name, Vector3 at) {
  GameObject& o = parent.world().CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  return o;
}

}  // namespace brakmoor
