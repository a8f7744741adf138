#pragma once
// Pieces of the models that templates and scenes are built from: a visible part (a primitive
// mesh of a size and colour for the renderer), an invisible point (a muzzle, a hand, a spawn
// point) and a solid block of a scene (ground, wall, building).

#include <string>

#include "platform/physics/collider.h"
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

// A fixed box centred at `at`, seen and solid.
inline GameObject& Block(World& w, const std::string& name, Vector3 at, Vector3 size, Color colour) {
  GameObject& o = w.CreateObject(name);
  o.transform().SetPosition(at);
  o.AddComponent<BoxVolume>(size);
  o.AddComponent<PrimitiveMesh>(MeshShape::Box, size, colour);
  return o;
}

}  // namespace brakmoor
