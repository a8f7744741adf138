#pragma once
// An agent walks its object along the shortest path on the navigation mesh to a
// destination, at `speed`, turning toward where it goes, and stops `stopDistance` short
// of it. It meets nothing but the edges of the mesh. An agent whose destination cannot be
// reached does not move.

#include <memory>

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

class NavigationWorld;
struct NavAgentPath;

class NavAgent final : public Component {
 public:
  NavAgent();
  ~NavAgent() override;

  float speed = 3.5f;          // units per second
  float angularSpeed = 120;    // degrees per second, about the vertical
  float stopDistance = 0;  // the agent stops this far (along its path) from the destination
  bool updateRotation = true;  // turn the object toward its motion

  // Plans a path from where the object stands; false, and the agent stands, when the
  // destination is off the mesh or cannot be reached from here.
  bool SetGoal(Vector3 target);
  // The destination as placed on the mesh.
  Vector3 destination() const;
  bool hasPath() const;
  // Along the path, from the agent to its destination; 0 without a path.
  float distanceLeft() const;
  // The agent's motion in the last step, units per second; zero while it stands.
  Vector3 velocity() const { return velocity_; }
  // Overrides the reported motion until the next step (zero, when an agent is halted).
  void SetVelocity(Vector3 v) { velocity_ = v; }

  bool halted() const { return stopped_; }
  void SetStopped(bool stopped);
  void Stop() { SetStopped(true); }
  void Resume() { SetStopped(false); }
  void ResetPath();

  // Whether the agent stands on the current mesh.
  bool isOnNavMesh() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class NavigationWorld;
  void Step(float dt);
  bool Place();  // on the current mesh, from the object's position
  bool Plan(Vector3 target);
  void Turn(float dt);

  NavigationWorld* navigation_ = nullptr;  // while registered
  std::unique_ptr<NavAgentPath> path_;
  Vector3 velocity_;
  bool stopped_ = false;
};

}  // namespace brakmoor
