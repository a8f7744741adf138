#pragma once
// A navigation mesh: the walkable surface of a level, built with Recast from the level's
// triangles, and queried with Detour.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace brakmoor {

// How the walkable surface is found. Distances are in world units, angles in degrees.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;    // walls are kept this far from the walkable area
  float agentHeight = 2.0f;    // clearance an agent needs
  float agentMaxClimb = 0.4f;  // highest step an agent walks up
  float agentMaxSlope = 45;
  float cellSize = 0.25f;  // horizontal resolution
  float cellHeight = 0.2f;
  float regionMinSize = 8;  // islands smaller than this (in cells, per side) are dropped
  float regionMergeSize = 20;
  float edgeMaxLength = 12;
  float edgeMaxError = 1.3f;
  float detailSampleDistance = 6;  // in cells
  float detailSampleMaxError = 1;  // in cell heights
};

// Triangles to build from, each wound so that (b - a) x (c - a) points out of the solid
// (up, for a floor).
struct NavGeometry {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices each

  void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
  // A box of the given half extents, centred at `center` and turned by `rotation`.
  void AddBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = {});
  void Append(const NavGeometry& other);
  bool empty() const { return triangles.empty(); }
};

struct NavMeshHit {
  Vector3 position;
  float distance = 0;
};

class NavMesh {
 public:
  // Null, with the reason in `error`, when the geometry holds no walkable surface.
  static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                        std::string* error = nullptr);
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;
  ~NavMesh();

  const NavMeshBuildSettings& settings() const { return settings_; }
  int polygonCount() const;

  // The nearest point of the mesh within `maxDistance` of `point`.
  std::optional<NavMeshHit> SamplePosition(Vector3 point, float maxDistance) const;

  // Detour's side, for the agents.
  struct Detour;
  Detour& detour() const { return *detour_; }

 private:
  NavMesh();

  NavMeshBuildSettings settings_;
  std::unique_ptr<Detour> detour_;
};

}  // namespace brakmoor
