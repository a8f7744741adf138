/*
 * Moves an agent's object along a Detour path corridor, a chain of polygons with a position at one
 * end and a target at the other. SetGoal and Step both call Place first, which ties the corridor
 * to the current mesh and the object's position; Plan then fills the corridor, and Step walks it
 * and writes the position back. The corridor is valid only while its mesh and generation match
 * those of the navigation world, so a changed mesh leads to a new placement and a new plan.
 */
#include "platform/navigation/nav_agent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/navigation/detour.h"
#include "platform/navigation/navigation_world.h"

namespace brakmoor {
namespace {

// Bounds both the search result and the corridor. A longer route is cut before its last polygon,
// and Plan refuses it.
constexpr int kMaxPath = 256;    // polygons
// With more corners than this, PathLength adds a straight line from the last one to the target, so
// the remaining distance comes out too short until the agent gets closer.
constexpr int kMaxCorners = 32;  // straight-path corners looked at per query
constexpr float kMoved = 1e-3f;  // the object was moved by code when it is this far from where we left it

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

// Where an agent is on the mesh and the polygons it means to cross.
struct NavAgentPath {
  NavAgentPath() { corridor.init(kMaxPath); }

  Vector3 position() const { return V(corridor.getPos()); }

  dtPathCorridor corridor;
  // Null when the agent is not placed; the corridor must not be used then.
  const NavMesh* mesh = nullptr;  // that the corridor is on
  std::uint64_t generation = 0;
  Vector3 written;  // where the agent last left its object
  // The point on the mesh found by Plan, kept so that Place can plan to it again after a move or a
  // mesh change.
  Vector3 destination;
  bool hasPath = false;
  float remaining = 0;
};

NavAgent::NavAgent() : path_(std::make_unique<NavAgentPath>()) {}

NavAgent::~NavAgent() {
  if (navigation_) navigation_->Remove(*this);
}

void NavAgent::OnEnabled() { device().Subsystem<NavigationWorld>().Add(*this); }

void NavAgent::OnDisabled() {
  if (navigation_) navigation_->Remove(*this);
  // Forces a fresh placement on the next use. hasPath and the destination stay, so an agent
  // enabled again plans anew to the same place.
  path_->mesh = nullptr;
  velocity_ = {};
}

bool NavAgent::isOnNavMesh() const {
  // The generation is compared as well because a different mesh could lie at the same address.
  return navigation_ && path_->mesh && path_->mesh == navigation_->mesh() &&
         path_->generation == navigation_->generation();
}

Vector3 NavAgent::destination() const { return path_->hasPath ? path_->destination : transform().position(); }
bool NavAgent::hasPath() const { return path_->hasPath; }
float NavAgent::distanceLeft() const { return path_->hasPath ? path_->remaining : 0; }

void NavAgent::SetStopped(bool stopped) {
  stopped_ = stopped;
  if (stopped) velocity_ = {};
}

void NavAgent::ResetPath() {
  NavAgentPath& p = *path_;
  p.hasPath = false;
  p.remaining = 0;
  // Shrinks the corridor to the polygon under the agent, which keeps its place on the mesh.
  if (p.mesh) p.corridor.reset(p.corridor.getFirstPoly(), p.corridor.getPos());
}

bool NavAgent::SetGoal(Vector3 target) {
  // Place must come first: Plan reads the mesh and starts from the corridor's position. If either
  // fails, the earlier path is dropped too.
  if (Place() && Plan(target)) return true;
  ResetPath();
  return false;
}

namespace {

// The length of the straight path from `from` through the corners (and on to the corridor's
// target when the corners stop short of it).
float PathLength(Vector3 from, const float* corners, const unsigned char* flags, int n, const float* target) {
  float length = 0;
  Vector3 at = from;
  for (int i = 0; i < n; ++i) {
    const Vector3 c = V(corners + 3 * i);
    length += Distance(at, c);
    at = c;
  }
  // Corners (3, 0, 0) and (3, 0, 4) from the origin give 7. If the last lacks the end flag and the
  // target is (3, 0, 10), 6 more are added. With no corners the straight distance to the target is
  // the whole length.
  if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) length += Distance(at, V(target));
  return length;
}

}  // namespace

bool NavAgent::Place() {
  NavAgentPath& p = *path_;
  const NavMesh* mesh = navigation_ ? navigation_->mesh() : nullptr;
  if (!mesh) {
    p.mesh = nullptr;
    return false;
  }
  const Vector3 at = transform().position();
  // The common case: nobody else moved the object, so the corridor continues and keeps its
  // progress.
  if (isOnNavMesh() && Distance(at, p.written) < kMoved) return true;

  const NavMeshBuildSettings& s = mesh->settings();
  Vector3 onMesh;
  // The reach is in half extents: a radius of 0.5 and a height of 2 search 1 unit to each side and
  // 2 up and down.
  const dtPolyRef ref = mesh->detour().Nearest(at, {s.agentRadius * 2, s.agentHeight, s.agentRadius * 2}, &onMesh);
  if (!ref) {
    p.mesh = nullptr;
    return false;
  }
  const float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
  p.corridor.reset(ref, pos);
  p.mesh = mesh;
  p.generation = navigation_->generation();
  if (Distance(at, onMesh) > kMoved) transform().SetPosition(onMesh);
  p.written = transform().position();
  // The old corridor began elsewhere, so the kept destination is planned from the new spot. Plan
  // does not call Place, so this cannot recurse.
  if (p.hasPath && !Plan(p.destination)) ResetPath();
  return true;
}

bool NavAgent::Plan(Vector3 target) {
  NavAgentPath& p = *path_;
  const NavMesh::Detour& d = p.mesh->detour();
  const NavMeshBuildSettings& s = p.mesh->settings();
  Vector3 end;
  // Searches twice as far sideways as Place does, so a goal slightly off the mesh still counts.
  const dtPolyRef endRef = d.Nearest(target, {s.agentRadius * 4, s.agentHeight, s.agentRadius * 4}, &end);
  if (!endRef) return false;
  const float endPos[3] = {end.x, end.y, end.z};
  dtPolyRef polys[kMaxPath];
  int n = 0;
  const dtStatus status =
      d.query->findPath(p.corridor.getFirstPoly(), endRef, p.corridor.getPos(), endPos, &d.filter, polys, &n, kMaxPath);
  // A partial path ends elsewhere: the destination is not reachable from here.
  if (dtStatusFailed(status) || n == 0 || polys[n - 1] != endRef) return false;
  p.corridor.setCorridor(endPos, polys, n);
  p.destination = end;
  p.hasPath = true;

  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  // Measured at once so that distanceLeft is right before the next Step.
  const int nc = p.corridor.findCorners(corners, flags, refs, kMaxCorners, d.query, &d.filter);
  p.remaining = PathLength(p.position(), corners, flags, nc, p.corridor.getTarget());
  return true;
}

void NavAgent::Step(float dt) {
  if (!Place()) {
    velocity_ = {};
    return;
  }
  NavAgentPath& p = *path_;
  const NavMesh::Detour& d = p.mesh->detour();
  // Taken after Place, so a snap onto the mesh does not show up as velocity.
  const Vector3 start = p.position();

  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  // Refreshes the corners as well as the length; it must run after every move, as corners[0] is
  // the next one to walk to.
  auto remaining = [&](int* count) {
    *count = p.corridor.findCorners(corners, flags, refs, kMaxCorners, d.query, &d.filter);
    return PathLength(p.position(), corners, flags, *count, p.corridor.getTarget());
  };

  if (p.hasPath) {
    int nc = 0;
    p.remaining = remaining(&nc);
    // Walk corner to corner until this step's distance is used up or the agent is as close
    // as it stops.
    float budget = stopped_ || dt <= 0 ? 0 : speed * dt;
    // Several corners may fall within one step: with a budget of 0.35 and a corner 0.2 away, 0.15
    // is left for the next leg. The cap of 8 bounds the work.
    for (int i = 0; i < 8 && budget > 1e-6f && nc > 0; ++i) {
      const float left = p.remaining - stopDistance;
      if (left <= 1e-4f) break;
      const Vector3 from = p.position(), corner = V(corners);
      const float toCorner = Distance(from, corner), step = std::min(budget, left);
      // Reaching the corner is tested first, so the division never sees a zero toCorner.
      const Vector3 goal = toCorner <= step ? corner : from + (corner - from) * (step / toCorner);
      const float pos[3] = {goal.x, goal.y, goal.z};
      // The corridor keeps the move on the mesh and may end short of the goal, so progress is
      // measured from its position afterwards.
      p.corridor.movePosition(pos, d.query, &d.filter);
      const float moved = Distance(from, p.position());
      if (moved < 1e-6f) break;
      budget -= std::min(toCorner, step);
      p.remaining = remaining(&nc);
    }
  }

  const Vector3 now = p.position();
  velocity_ = dt > 0 ? (now - start) / dt : Vector3::zero();
  if (!(now == start)) {
    transform().SetPosition(now);
    // Read back from the transform because Place compares with what the transform returns.
    p.written = transform().position();
  }
  Turn(dt);
}

void NavAgent::Turn(float dt) {
  const Vector3 flat{velocity_.x, 0, velocity_.z};
  // Below 0.001 units per second the direction is mostly noise, so the heading is kept.
  if (!updateRotation || flat.squaredMagnitude() < 1e-6f || dt <= 0) return;
  constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;
  const Vector3 f = transform().forward();
  const float current = std::atan2(f.x, f.z) * kDeg, wanted = std::atan2(flat.x, flat.z) * kDeg;
  // Takes the shorter way round: from 170 to -170 the difference of -340 becomes 20. At 120
  // degrees per second and dt 0.05 the clamp allows 6, giving 176.
  float delta = std::remainder(wanted - current, 360.0f);
  const float most = angularSpeed * dt;
  delta = std::clamp(delta, -most, most);
  const float yaw = (current + delta) / kDeg;
  transform().SetRotation(Quaternion::Facing({std::sin(yaw), 0, std::cos(yaw)}));
}

}  // namespace brakmoor
