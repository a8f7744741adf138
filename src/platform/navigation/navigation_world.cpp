/*
 * Keeps one device's navigation mesh and steps the agents registered with it. Build gathers the
 * world's static boxes, appends the extra triangles and passes the sum to BuildFrom, which
 * replaces the mesh; a physics-stage callback runs Step. The mesh may be null, so queries must
 * allow for that.
 */
#include "platform/navigation/navigation_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"

namespace brakmoor {

NavigationWorld::NavigationWorld(Device& device) : device_(device) {
  device_.AddStage(Device::Stage::Physics, [this] { Step(); });
}

NavigationWorld::~NavigationWorld() {
  // Agents are not owned here and may live longer, so their back pointers are cleared rather than
  // left dangling.
  for (NavAgent* a : agents_) a->navigation_ = nullptr;
}

NavigationWorld& NavigationWorld::Current() { return Device::Current().Subsystem<NavigationWorld>(); }

NavGeometry NavigationWorld::GatherStaticGeometry(const World& world) {
  NavGeometry g;
  for (const BoxVolume* box : world.FindAllInWorld<BoxVolume>()) {
    const SceneObject& o = box->sceneObject();
    if (box->isTrigger || !box->enabled() || o.FindComponent<PhysicsBody>() || o.FindComponentAbove<NavAgent>())
      continue;
    const Transform& t = o.transform();
    const Vector3 s = t.worldScale();
    // A mirrored object has a negative scale, but half extents must be positive: size 2 at scale
    // -3 gives 3. The second fabs below covers a negative size.
    const Vector3 half = Scale(box->size, Vector3{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) * 0.5f;
    g.AddBox(t.ToWorldPoint(box->center), {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}, t.rotation());
  }
  return g;
}

bool NavigationWorld::Build(const NavMeshBuildSettings& settings, const NavGeometry& extra) {
  NavGeometry g = GatherStaticGeometry(device_.world());
  g.Append(extra);
  return BuildFrom(g, settings);
}

bool NavigationWorld::BuildFrom(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
  std::string error;
  mesh_ = NavMesh::Build(geometry, settings, &error);
  // Counted up on failure too, because the assignment above has already dropped the old mesh.
  ++generation_;
  if (!mesh_) device_.log().Error("Navigation mesh not built: " + error);
  return mesh_ != nullptr;
}

void NavigationWorld::Clear() {
  mesh_.reset();
  ++generation_;
}

std::optional<NavMeshHit> NavigationWorld::SamplePosition(Vector3 point, float maxDistance) const {
  return mesh_ ? mesh_->SamplePosition(point, maxDistance) : std::nullopt;
}

void NavigationWorld::Add(NavAgent& a) {
  // A repeated Add leaves one entry, so no agent is stepped twice in a frame.
  if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
  a.navigation_ = this;
}

void NavigationWorld::Remove(NavAgent& a) {
  std::erase(agents_, &a);
  a.navigation_ = nullptr;
}

void NavigationWorld::Step() {
  const float dt = device_.time().deltaTime;
  for (NavAgent* a : agents_) a->Step(dt);
}

}  // namespace brakmoor
