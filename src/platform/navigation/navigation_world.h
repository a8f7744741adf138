#pragma once
// The navigation of one device: the current level's navigation mesh and the agents that
// walk on it. A level builder calls Build once its geometry stands; agents then move along
// their paths in the device's physics stage, every frame, before the frame hooks.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/navigation/nav_mesh.h"

namespace brakmoor {

class Device;
class NavAgent;
class World;

class NavigationWorld {
 public:
  explicit NavigationWorld(Device& device);
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;
  ~NavigationWorld();

  // The navigation of the device whose frame is running.
  static NavigationWorld& Current();

  // Builds the mesh from the scene's static boxes (see GatherStaticGeometry) and `extra`.
  // False, with an error line, when there is nothing to walk on; the old mesh is gone then.
  bool Build(const NavMeshBuildSettings& settings = {}, const NavGeometry& extra = {});
  // Builds the mesh from the given triangles only.
  bool BuildFrom(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});
  void Clear();

  const NavMesh* mesh() const { return mesh_.get(); }
  // Changes whenever the mesh does; agents re-place themselves on a new one.
  std::uint64_t generation() const { return generation_; }

  // The nearest point of the mesh within `maxDistance` of `point`.
  std::optional<NavMeshHit> SamplePosition(Vector3 point, float maxDistance) const;

  // The solid box volumes of active objects that no physics body moves and that are not
  // walking agents themselves: the level's floors, walls and cover.
  static NavGeometry GatherStaticGeometry(const World& world);

 private:
  friend class NavAgent;
  void Add(NavAgent& a);
  void Remove(NavAgent& a);
  void Step();

  Device& device_;
  std::unique_ptr<NavMesh> mesh_;
  std::uint64_t generation_ = 0;
  std::vector<NavAgent*> agents_;  // in order of enabling
};

}  // namespace brakmoor
