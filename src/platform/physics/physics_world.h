#pragma once
// The physics of one device, over Bullet. One step per frame, in the device's physics stage:
//   1. objects moved by code since the last step carry their volumes and bodies along;
//      volumes whose fields changed are rebuilt;
//   2. the solver runs for the frame's game time (none while the time scale is 0), swept
//      for fast bodies, in sub-steps of at most 1/50 s;
//   3. dynamic bodies write their new place back to their objects;
//   4. contacts and trigger entries that began in the step go to the hooks of both objects
//      (OnContact, OnTriggerEntry), after the solver has finished.
//
// What meets what: dynamic bodies meet everything; fixed volumes (no body, or a kinematic
// one) meet dynamic bodies and triggers; triggers meet every volume that is not a trigger.
// A pair that keeps touching reports once, when it begins; it reports again only after it
// has come apart (or one of its volumes was disabled).

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "platform/math.h"
#include "platform/ray.h"

namespace brakmoor {

class Collider;
class Device;
class SceneObject;
class PhysicsBody;
class Transform;

struct RayHit {
  Vector3 point;
  Vector3 normal;  // unit, facing the ray
  float distance = 0;
  Collider* collider = nullptr;  // never null in a hit; valid for the frame

  SceneObject& sceneObject() const;
  Transform& transform() const;
};

struct QueryOptions {
  static constexpr std::uint32_t kAllLayers = ~0u;
  std::uint32_t layerMask = kAllLayers;  // bit n: volumes of layer n
  bool hitTriggers = false;
  // Volumes of this object and of its descendants are not hit (a shooter's own volumes).
  const SceneObject* ignore = nullptr;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Device& device);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  // The physics world of the device whose frame is running.
  static PhysicsWorld& Current();

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);

  // The nearest volume along the ray within `maxDistance`. Volumes that contain the
  // origin are not hit. Casts see objects where the last step (or SyncTransforms) left
  // them, and every volume enabled since.
  std::optional<RayHit> CastRay(Vector3 origin, Vector3 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    const QueryOptions& options = {}) const;
  std::optional<RayHit> CastRay(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                    const QueryOptions& options = {}) const {
    return CastRay(ray.origin, ray.direction, maxDistance, options);
  }
  // The nearest volume on the segment from `from` to `to`.
  std::optional<RayHit> CastSegment(Vector3 from, Vector3 to, const QueryOptions& options = {}) const;

  // How far of `motion` a volume (on an object moved by code) may go against the fixed solid
  // volumes (no triggers, no dynamic bodies): up to the first one it meets, then along that
  // one's surface, for at most three surfaces. Surfaces it stands on (facing upward) or moves
  // away from do not stop it, so a volume touching the ground or a wall is not held by it.
  // Returns the motion to make; the volume's own object is not moved.
  Vector3 SlideMotion(const Collider& volume, Vector3 motion, const QueryOptions& options = {}) const;

  // Carries objects moved by code into the physics world now, instead of at the next step.
  void SyncTransforms();

 private:
  friend class Collider;
  friend class PhysicsBody;
  struct Impl;

  void Add(Collider& c);
  void Remove(Collider& c, bool tearingDown);
  void Add(PhysicsBody& b);
  void Remove(PhysicsBody& b, bool tearingDown);
  Vector3 VelocityOf(const PhysicsBody& b, bool angular) const;
  void SetVelocityOf(PhysicsBody& b, Vector3 v, bool angular);
  void Step();

  Device& device_;
  Vector3 gravity_{0, -9.81f, 0};
  std::unique_ptr<Impl> impl_;
};

}  // namespace brakmoor
