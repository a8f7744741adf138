#pragma once
// Pieces of the models that templates and scenes are built from: a visible part (a primitive
// mesh of a size and colour for the renderer), an invisible point (a muzzle, a hand, a spawn
// point) and a solid block of a scene (ground, wall, building).

#include <string>

#include "platform/physics/collider.h"
#include "platform/primitive_mesh.h"
#include "platform/world.h"

namespace brakmoor {

inline SceneObject& Part(SceneObject& parent, const std::string& name, Vector3 at, MeshShape shape, Vector3 size,
                        Color colour) {
  SceneObject& o = parent.world().CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  o.Attach<PrimitiveMesh>(shape, size, colour);
  return o;
}

inline SceneObject& Point(SceneObject& parent, const std::string& name, Vector3 at) {
  SceneObject& o = parent.world().CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  return o;
}

// A fixed box centred at `at`, seen and solid.
inline SceneObject& Block(World& w, const std::string& name, Vector3 at, Vector3 size, Color colour) {
  SceneObject& o = w.CreateObject(name);
  o.transform().SetPosition(at);
  o.Attach<BoxVolume>(size);
  o.Attach<PrimitiveMesh>(MeshShape::Box, size, colour);
  return o;
}

}  // namespace brakmoor
