#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/handle.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/ray_shapes.h"
#include "platform/world.h"

namespace brakmoor {
namespace {

// Broadphase groups. Dynamic bodies meet everything; fixed volumes (no body, or a kinematic
// one) meet bodies and triggers; triggers meet everything solid. Fixed volumes never meet
// each other, so a level of static boxes costs nothing per step.
constexpr int kBodyGroup = 1;
constexpr int kFixedGroup = 2;
constexpr int kTriggerGroup = 4;
constexpr int kBodyMask = kBodyGroup | kFixedGroup | kTriggerGroup;
constexpr int kFixedMask = kBodyGroup | kTriggerGroup;
constexpr int kTriggerMask = kBodyGroup | kFixedGroup;

// The user index of a Bullet object says what its user pointer is.
constexpr int kVolumeObject = 0;  // a volume's own collision object -> Volume
constexpr int kBodyObject = 1;    // a body's rigid body -> Entry

constexpr float kMaxSubStep = 1.0f / 50;
constexpr float kTouching = 1e-3f;  // a manifold point this close, or deeper, begins a contact
// Caps a cast's length, so that an infinite maxDistance still gives the broadphase a finite end
// point.
constexpr float kLongestRay = 1e5f;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Ours(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion Ours(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

Pose PoseOf(const SceneObject& o) {
  const Transform& t = o.transform();
  return {t.position(), t.rotation(), t.worldScale()};
}

// The offset is only rotated here, because ParamsOf has already scaled it.
btTransform Place(const Pose& p, Vector3 offset) {
  return btTransform(Bt(p.rotation), Bt(p.position + p.rotation * offset));
}

// A volume as Bullet was given it. When the collider's fields or its object's scale no
// longer give the same parameters, the volume is rebuilt.
struct ShapeParams {
  ColliderShape kind = ColliderShape::Box;
  Vector3 dims;  // box: half extents; sphere: (radius, 0, 0); capsule: (radius, half cylinder, 0)
  int axis = 1;
  Vector3 offset;  // the centre, scaled, in object space
  bool trigger = false;
  bool operator==(const ShapeParams&) const = default;
};

// Bakes the object's scale into the sizes, since Bullet's transforms carry none. Sizes use the
// scale's absolute value, while the centre keeps its sign, so a mirrored object has its volume on
// the other side. A size of zero is raised to kSmallest.
ShapeParams ParamsOf(const Collider& c, Vector3 scale) {
  constexpr float kSmallest = 1e-4f;
  const Vector3 s = Abs(scale);
  ShapeParams params;
  params.kind = c.shape();
  params.offset = Scale(c.center, scale);
  params.trigger = c.isTrigger;
  switch (c.shape()) {
    case ColliderShape::Box: {
      const Vector3 h = Scale(Abs(static_cast<const BoxVolume&>(c).size), s) * 0.5f;
      params.dims = {std::max(h.x, kSmallest), std::max(h.y, kSmallest), std::max(h.z, kSmallest)};
      break;
    }
    case ColliderShape::Sphere: {
      // A sphere stays round under uneven scale and takes the largest axis: radius 0.5 at scale
      // (1, 3, 2) becomes 1.5.
      const float r = std::fabs(static_cast<const SphereVolume&>(c).radius) * std::max({s.x, s.y, s.z});
      params.dims = {std::max(r, kSmallest), 0, 0};
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleVolume&>(c);
      params.axis = static_cast<int>(cap.axis);
      const float along = params.axis == 0 ? s.x : params.axis == 1 ? s.y : s.z;
      const float across = params.axis == 0   ? std::max(s.y, s.z)
                           : params.axis == 1 ? std::max(s.x, s.z)
                                              : std::max(s.x, s.y);
      // The height includes both caps, so the half cylinder is half the height less the radius:
      // radius 0.5 and height 2 give 0.5. A capsule shorter than its two caps ends up with 0,
      // which is a sphere.
      const float r = std::max(std::fabs(cap.radius) * across, kSmallest);
      params.dims = {r, std::max(std::fabs(cap.height) * along * 0.5f - r, 0.0f), 0};
      break;
    }
  }
  return params;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeParams& s) {
  switch (s.kind) {
    case ColliderShape::Box:
      return std::make_unique<btBoxShape>(Bt(s.dims));
    case ColliderShape::Sphere:
      return std::make_unique<btSphereShape>(s.dims.x);
    case ColliderShape::Capsule:
      // Bullet's capsule height is the distance between the cap centres, without the caps, hence
      // twice the half cylinder.
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.dims.x, 2 * s.dims.y);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.dims.x, 2 * s.dims.y);
      return std::make_unique<btCapsuleShape>(s.dims.x, 2 * s.dims.y);
  }
  return nullptr;
}

// The radius of the largest ball inside the volume: what a fast body is swept as.
float InnerRadius(const ShapeParams& s) {
  return s.kind == ColliderShape::Box ? std::min({s.dims.x, s.dims.y, s.dims.z}) : s.dims.x;
}

// The settings a rigid body was built with. Sync compares them with the component's fields, and
// any difference rebuilds the body.
struct BodyParams {
  float mass = 1;
  bool kinematic = false;
  bool gravity = true;
  bool freezeRotation = false;
  float drag = 0;
  float angularDrag = 0;
  bool operator==(const BodyParams&) const = default;
};

BodyParams ParamsOf(const PhysicsBody& b) {
  return {b.mass, b.isKinematic, b.useGravity, b.freezeRotation, b.drag, b.angularDrag};
}

// The root itself counts as within; the climb ends at an object without a parent.
bool IsWithin(const SceneObject& o, const SceneObject* root) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->sceneObject() == root) return true;
  return false;
}

}  // namespace

SceneObject& RayHit::sceneObject() const { return collider->sceneObject(); }
Transform& RayHit::transform() const { return collider->transform(); }

struct PhysicsWorld::Impl {
  struct Entry;

  // One registered collider.
  struct Volume {
    Collider* collider;
    Entry* owner;
    std::uint64_t serial;  // registration order: events are delivered in it
    ShapeParams params;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // unless the volume is part of a body
  };

  // Everything registered on one scene object: its volumes and its body.
  struct Entry {
    SceneObject* object;
    PhysicsBody* body = nullptr;
    std::vector<std::unique_ptr<Volume>> volumes;
    BodyParams bodyParams;
    std::vector<Volume*> parts;  // the body's solid volumes; a compound's child i is parts[i]
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    Vector3 rigidOffset;  // a one-volume body sits at that volume's centre
    Pose pose;            // the object's pose as Bullet last saw it
    bool stale = false;   // rebuild at the next step
    bool fresh = false;   // built since the last step
  };

  struct PairKey {
    const Collider* a;
    const Collider* b;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const {
      // The first address is multiplied before the xor, because a plain xor would map many pairs
      // of evenly spaced addresses to the same value.
      const auto x = reinterpret_cast<std::uintptr_t>(k.a), y = reinterpret_cast<std::uintptr_t>(k.b);
      return std::hash<std::uintptr_t>()(x * 0x9E3779B97F4A7C15ull ^ y);
    }
  };

  // A contact or trigger entry that began in the step, delivered after it.
  struct Event {
    // These are refs and not bare pointers because a hook may destroy a collider that a later
    // event still names; Deliver tests them before each hook.
    Ref<Collider> a, b;
    std::uint64_t serialA, serialB;
    bool trigger;
    Vector3 pointOnA, pointOnB, normalOnB;
  };

  Impl() {
    world.setForceUpdateAllAabbs(false);  // fixed volumes are updated when they move
  }
  ~Impl() {
    // Bullet's world holds bare pointers to the objects the entries own. The entries are destroyed
    // before the world, whose destructor still visits its objects, so they have to be taken out
    // first.
    for (auto& e : entries) Detach(*e);
  }

  // --- Building -------------------------------------------------------------------------

  Entry& EntryOf(SceneObject& o) {
    // Entries live on the heap, so their addresses hold while the vector grows; Volume::owner, the
    // maps and Bullet's user pointers depend on that.
    auto [it, added] = byObject.try_emplace(&o, nullptr);
    if (added) {
      entries.push_back(std::make_unique<Entry>());
      entries.back()->object = &o;
      it->second = entries.back().get();
    }
    return *it->second;
  }

  void Drop(Entry& e) {
    Detach(e);
    // Otherwise SyncFresh or SettleFresh would follow a pointer to a freed entry.
    if (e.fresh) std::erase(fresh, &e);
    byObject.erase(e.object);
    std::erase_if(entries, [&](const auto& p) { return p.get() == &e; });
  }

  // Takes the entry's objects out of Bullet, keeping the body's velocity for its rebuild.
  void Detach(Entry& e) {
    if (e.rigid) {
      // A kinematic body's Bullet velocity is not the one set through the component, so it must
      // not overwrite the component's copy.
      if (e.body && !e.bodyParams.kinematic) {
        e.body->velocity_ = Ours(e.rigid->getLinearVelocity());
        e.body->angularVelocity_ = Ours(e.rigid->getAngularVelocity());
      }
      // Order matters: the world lets go of the body before it is freed, and the body goes before
      // the compound it points to. The volumes keep their shapes, which are replaced or freed only
      // after a Detach. Calling this twice does no harm, as the second call finds nothing left.
      world.removeRigidBody(e.rigid.get());
      e.rigid.reset();
    }
    e.compound.reset();
    e.parts.clear();
    for (auto& v : e.volumes)
      if (v->object) {
        world.removeCollisionObject(v->object.get());
        v->object.reset();
      }
  }

  void Rebuild(Entry& e) {
    // Must come first: the loop below frees the old shapes, which Bullet's objects still point to
    // until they are detached. It also saves a dynamic body's velocity, which BuildBody then gives
    // to the new one.
    Detach(e);
    e.stale = false;
    // The flag keeps an entry from being listed twice when it is rebuilt several times between
    // steps, as when several volumes are added to one object.
    if (!e.fresh) {
      e.fresh = true;
      fresh.push_back(&e);
    }
    e.pose = PoseOf(*e.object);
    for (auto& v : e.volumes) {
      v->params = ParamsOf(*v->collider, e.pose.scale);
      v->shape = MakeShape(v->params);
    }
    // With a body, the solid volumes become its shape and only triggers get objects of their own;
    // without one, every volume gets its own. BuildBody reads the params and shapes made in the
    // loop above.
    if (e.body) BuildBody(e);
    for (auto& v : e.volumes)
      if (v->params.trigger || !e.body) BuildVolumeObject(e, *v);
  }

  void BuildBody(Entry& e) {
    PhysicsBody& b = *e.body;
    e.bodyParams = ParamsOf(b);
    const BodyParams& params = e.bodyParams;
    for (auto& v : e.volumes)
      if (!v->params.trigger) e.parts.push_back(v.get());

    btCollisionShape* shape;
    // Bullet takes a rigid body's origin as its centre of mass. That is the volume's centre for a
    // single volume, but the object's own origin for a compound, whose children carry their
    // offsets instead.
    e.rigidOffset = {};
    if (e.parts.size() == 1) {
      // One volume: the body is that shape itself, so Bullet can sweep it when it is fast.
      shape = e.parts[0]->shape.get();
      e.rigidOffset = e.parts[0]->params.offset;
    } else {
      e.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(e.parts.size()));
      for (Volume* p : e.parts)
        e.compound->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(p->params.offset)), p->shape.get());
      shape = e.compound.get();
    }

    // Bullet treats mass 0 as immovable, which suits a kinematic body; a dynamic one is held at
    // 0.001 or more so that it still moves.
    const float mass = params.kinematic ? 0.0f : std::max(params.mass, 1e-3f);
    btVector3 inertia(0, 0, 0);
    // A body without solid volumes has nothing to take inertia from. It keeps zero, which Bullet
    // reads as "torque does not turn it".
    if (!params.kinematic && !e.parts.empty()) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = Place(e.pose, e.rigidOffset);
    // Bullet scales the velocity by (1 - damping) to the power of the elapsed seconds, so a drag
    // of 0.75 leaves a quarter of the speed after one second. Values outside 0..1 are clamped.
    info.m_linearDamping = std::clamp(params.drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(params.angularDrag, 0.0f, 1.0f);
    e.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& r = *e.rigid;
    r.setUserPointer(&e);
    r.setUserIndex(kBodyObject);
    // The body never falls asleep, so a new velocity or a support taken away acts at the next step
    // without waking it first.
    r.setActivationState(DISABLE_DEACTIVATION);
    if (params.kinematic) r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // The flag keeps both addRigidBody and a later SetGravity from handing the body the world's
    // gravity, so it has to be set before the body is added.
    if (!params.gravity || params.kinematic) r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (params.freezeRotation) r.setAngularFactor(0);
    if (!params.kinematic) {
      r.setLinearVelocity(Bt(b.velocity_));
      r.setAngularVelocity(Bt(b.angularVelocity_));
      if (e.parts.size() == 1) {
        const float inner = InnerRadius(e.parts[0]->params);
        // Bullet sweeps the body only in a step that moves it further than the threshold. A ball
        // of radius 0.1 has a threshold of 0.05; at 70 units per second it covers 1.4 in a step of
        // 0.02 s, so it is swept, as a ball of radius 0.09.
        r.setCcdMotionThreshold(inner * 0.5f);
        r.setCcdSweptSphereRadius(inner * 0.9f);
      }
    }
    const int group = params.kinematic ? kFixedGroup : kBodyGroup;
    // A pair meets only if each side's mask allows the other's group, so mask 0 lets a body
    // without solid volumes move while touching nothing.
    const int mask = e.parts.empty() ? 0 : params.kinematic ? kFixedMask : kBodyMask;
    world.addRigidBody(&r, group, mask);
    if (!params.gravity && !params.kinematic) r.setGravity(btVector3(0, 0, 0));
  }

  void BuildVolumeObject(Entry& e, Volume& v) {
    v.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *v.object;
    o.setCollisionShape(v.shape.get());
    // Placed before it is added, because adding computes the bounds that the broadphase files it
    // under.
    o.setWorldTransform(Place(e.pose, v.params.offset));
    o.setUserPointer(&v);
    o.setUserIndex(kVolumeObject);
    if (v.params.trigger) {
      // Always awake, so it meets fixed volumes too.
      o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      o.setActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(&o, kTriggerGroup, kTriggerMask);
    } else {
      // Asleep: Bullet leaves it alone until it is moved.
      o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      o.setActivationState(ISLAND_SLEEPING);
      world.addCollisionObject(&o, kFixedGroup, kFixedMask);
    }
  }

  // The object was moved by code: carry its body and volumes along.
  void Move(Entry& e, const Pose& pose) {
    e.pose = pose;
    if (e.rigid) {
      const btTransform t = Place(pose, e.rigidOffset);
      e.rigid->setWorldTransform(t);
      // A kinematic body keeps its old interpolation transform on purpose: Bullet derives its
      // velocity from the gap between the two and pushes dynamic bodies with it. For a dynamic
      // body a move by code is a jump, so both are set.
      if (!e.bodyParams.kinematic) e.rigid->setInterpolationWorldTransform(t);
      world.updateSingleAabb(e.rigid.get());
    }
    for (auto& v : e.volumes)
      if (v->object) {
        v->object->setWorldTransform(Place(pose, v->params.offset));
        // Fixed volumes sleep, and Bullet refreshes the bounds of active objects only; without
        // this call the broadphase would keep finding the volume at its old place.
        world.updateSingleAabb(v->object.get());
      }
  }

  // Brings one entry up to date with its object and colliders.
  void Sync(Entry& e) {
    const Pose pose = PoseOf(*e.object);
    // Scale is baked into the shapes, so a change of scale needs a rebuild, while a change of
    // position or rotation only needs Move. A collider's layer is not among the params, as queries
    // read it live.
    bool rebuild = e.stale || !(pose.scale == e.pose.scale) || (e.body && !(ParamsOf(*e.body) == e.bodyParams));
    for (std::size_t i = 0; !rebuild && i < e.volumes.size(); ++i)
      rebuild = !(ParamsOf(*e.volumes[i]->collider, pose.scale) == e.volumes[i]->params);
    if (rebuild)
      Rebuild(e);
    else if (!(pose.position == e.pose.position) || !(pose.rotation == e.pose.rotation))
      Move(e, pose);
  }

  void Sync() {
    for (auto& e : entries) Sync(*e);
    SettleFresh();
  }

  // Volumes made since the last step are usually given their fields and place just after
  // they were enabled; casts see those at once.
  void SyncFresh() {
    if (fresh.empty()) return;
    // Entries that are not fresh are left alone to keep casts cheap: an older object moved by code
    // is found at its former place until the next Step or SyncTransforms.
    for (std::size_t i = 0; i < fresh.size(); ++i) Sync(*fresh[i]);
    SettleFresh();
  }

  void SettleFresh() {
    for (Entry* e : fresh) e->fresh = false;
    fresh.clear();
  }

  // Dynamic bodies move their objects (and the triggers riding on them).
  void WriteBack() {
    for (auto& p : entries) {
      Entry& e = *p;
      if (!e.rigid || e.bodyParams.kinematic) continue;
      const btTransform& t = e.rigid->getWorldTransform();
      const Quaternion rotation = Ours(t.getRotation());
      Transform& tr = e.object->transform();
      tr.SetRotation(rotation);
      // Undoes Place: the body sits at the volume's centre, so the turned offset is taken off.
      // With offset (0, 1, 0), no rotation and a body at (2, 5, 0), the object goes to (2, 4, 0).
      tr.SetPosition(Ours(t.getOrigin()) - rotation * e.rigidOffset);
      e.pose = PoseOf(*e.object);  // as read back, so the next step sees no move by code
      for (auto& v : e.volumes)
        if (v->object) v->object->setWorldTransform(Place(e.pose, v->params.offset));
    }
  }

  // --- Contacts -------------------------------------------------------------------------

  static const Volume* VolumeOf(const btCollisionObject* o, int childIndex) {
    // The user index has to be read before the pointer is cast, since it alone tells a Volume from
    // an Entry. The child index matters only for a compound; a body with one part ignores it. Null
    // means that no volume can be named, and Collect skips the point.
    if (o->getUserIndex() == kVolumeObject) return static_cast<const Volume*>(o->getUserPointer());
    const auto* e = static_cast<const Entry*>(o->getUserPointer());
    if (e->parts.empty()) return nullptr;
    if (!e->compound) return e->parts[0];
    return childIndex >= 0 && childIndex < static_cast<int>(e->parts.size()) ? e->parts[childIndex] : nullptr;
  }

  // After each sub-step: pairs that touch now and did not before begin; pairs whose
  // manifold is gone have come apart.
  void Collect() {
    ++stamp;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        const Volume* va = VolumeOf(m->getBody0(), pt.m_index0);
        const Volume* vb = VolumeOf(m->getBody1(), pt.m_index1);
        if (!va || !vb || va->owner == vb->owner) continue;
        const PairKey key =
            va->collider < vb->collider ? PairKey{va->collider, vb->collider} : PairKey{vb->collider, va->collider};
        if (auto it = pairs.find(key); it != pairs.end()) {
          it->second = stamp;
          continue;
        }
        // A point the solver pushed on is a touch too: a fast body swept up to a volume is held
        // a hair's breadth off it and turned away without ever coming closer.
        if (pt.getDistance() > kTouching && pt.getAppliedImpulse() <= 0) continue;
        pairs.emplace(key, stamp);
        Event ev{va->collider,
                 vb->collider,
                 va->serial,
                 vb->serial,
                 va->params.trigger || vb->params.trigger,
                 Ours(pt.getPositionWorldOnA()),
                 Ours(pt.getPositionWorldOnB()),
                 Ours(pt.m_normalWorldOnB)};
        if (ev.serialA > ev.serialB) {
          std::swap(ev.a, ev.b);
          std::swap(ev.serialA, ev.serialB);
          std::swap(ev.pointOnA, ev.pointOnB);
          ev.normalOnB = -ev.normalOnB;
        }
        events.push_back(std::move(ev));
      }
    }
    std::erase_if(pairs, [&](const auto& p) { return p.second != stamp; });
  }

  // The keys are bare addresses. A pair left behind would silence a re-enabled collider, or a new
  // one at the same address, as if it were already touching.
  void Forget(const Collider& c) {
    std::erase_if(pairs, [&](const auto& p) { return p.first.a == &c || p.first.b == &c; });
  }

  void Deliver(World& w) {
    if (events.empty()) return;
    std::vector<Event> batch;
    // The queue is emptied before the first hook runs, so nothing a hook does can change the batch
    // being walked.
    batch.swap(events);
    // Stable, so that a pair which met twice in one frame, in different sub-steps, is reported in
    // the order it happened.
    std::stable_sort(batch.begin(), batch.end(), [](const Event& x, const Event& y) {
      return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
    });
    for (const Event& ev : batch) {
      if (!ev.a || !ev.b) continue;
      if (ev.trigger) {
        w.DeliverTriggerEntry(ev.a->sceneObject(), *ev.b);
        // The first hook may have destroyed either collider, so both refs are tested again before
        // the second side is told.
        if (ev.a && ev.b) w.DeliverTriggerEntry(ev.b->sceneObject(), *ev.a);
      } else {
        w.DeliverContact(ev.a->sceneObject(), Contact{*ev.b, *ev.a, ev.b->shape(), ev.pointOnB, ev.normalOnB});
        if (ev.a && ev.b)
          w.DeliverContact(ev.b->sceneObject(), Contact{*ev.a, *ev.b, ev.a->shape(), ev.pointOnA, -ev.normalOnB});
      }
    }
  }

  // Casts walk Bullet's broadphase tree and test each volume it meets exactly, by its
  // primitive shape: cheaper than Bullet's general convex casts, and what the volume is.
  struct RayCallback final : btBroadphaseRayCallback {
    RayCallback(const QueryOptions& o, Vector3 from, Vector3 direction, float length)
        : options(o), origin(from), dir(direction), best(length) {
      mask = kBodyGroup | kFixedGroup | (o.hitTriggers ? kTriggerGroup : 0);
      for (int i = 0; i < 3; ++i) {
        const float d = i == 0 ? direction.x : i == 1 ? direction.y : direction.z;
        // Bullet's box test multiplies by the inverse direction; an axis the ray does not move
        // along gets a huge value in place of a division by zero.
        m_rayDirectionInverse[i] = d == 0 ? BT_LARGE_FLOAT : 1 / d;
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = length;
    }

    bool Accepts(const Volume& v) const {
      if (v.params.trigger && !options.hitTriggers) return false;
      // Layer 3 tests bit 3 of the mask, value 8; the & 31 keeps the shift within the width of the
      // mask.
      if (!(options.layerMask & (1u << (static_cast<unsigned>(v.collider->layer) & 31u)))) return false;
      return !options.ignore || !IsWithin(v.collider->sceneObject(), options.ignore);
    }

    void Test(const Volume& v, const btTransform& place) {
      if (!Accepts(v)) return;
      const btMatrix3x3& basis = place.getBasis();
      // The transform turns and moves but never scales, so a distance measured in the volume's
      // frame also holds in the world. Only the normal has to be turned back.
      const btVector3 p = place.invXform(Bt(origin));
      const btVector3 d = Bt(dir) * basis;  // into the volume's frame
      const Vector3 lp = Ours(p), ld = Ours(d);
      const ShapeParams& s = v.params;
      std::optional<ray_shapes::Hit> hit;
      switch (s.kind) {
        case ColliderShape::Box:
          hit = ray_shapes::Box(lp, ld, s.dims, best);
          break;
        case ColliderShape::Sphere:
          hit = ray_shapes::Sphere(lp, ld, s.dims.x, best);
          break;
        case ColliderShape::Capsule:
          hit = ray_shapes::Capsule(lp, ld, s.dims.x, s.dims.y, s.axis, best);
          break;
      }
      if (!hit) return;
      // Later tests get this distance as their limit, so the order in which the tree yields
      // volumes does not matter.
      best = hit->distance;
      volume = &v;
      normal = Ours(basis * Bt(hit->normal));
    }

    bool process(const btBroadphaseProxy* proxy) override {
      // Bullet calls this for each proxy whose bounds the ray may cross. A ray has no group of its
      // own, so only the proxy's group is checked here; layers and ignored objects are left to
      // Accepts.
      if (!(proxy->m_collisionFilterGroup & mask)) return true;
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kVolumeObject) {
        Test(*static_cast<const Volume*>(o->getUserPointer()), o->getWorldTransform());
        return true;
      }
      const auto& e = *static_cast<const Entry*>(o->getUserPointer());
      if (!e.compound) {
        if (!e.parts.empty()) Test(*e.parts[0], o->getWorldTransform());
        return true;
      }
      for (std::size_t i = 0; i < e.parts.size(); ++i)
        Test(*e.parts[i], o->getWorldTransform() * e.compound->getChildTransform(static_cast<int>(i)));
      return true;
    }

    const QueryOptions& options;
    Vector3 origin, dir;
    float best;  // distance of the nearest hit so far
    int mask;
    const Volume* volume = nullptr;
    Vector3 normal;
  };

  // The nearest fixed solid volume met by a convex sweep that moves against it.
  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const QueryOptions& o, const btVector3& from, const btVector3& to, const btVector3& direction)
        : ClosestConvexResultCallback(from, to), options(o), dir(direction) {
      m_collisionFilterGroup = kBodyGroup;
      m_collisionFilterMask = kFixedGroup;
    }

    // A kinematic body is judged as a whole by its first volume, so that volume's layer decides
    // for all its parts.
    static const Volume* Fixed(const btCollisionObject* o) {
      if (o->getUserIndex() == kVolumeObject) return static_cast<const Volume*>(o->getUserPointer());
      const auto* e = static_cast<const Entry*>(o->getUserPointer());  // a kinematic body
      return e->parts.empty() ? nullptr : e->parts[0];
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // Dynamic bodies and triggers fall out here, so they do not stop a sliding volume.
      if (!(proxy->m_collisionFilterGroup & kFixedGroup)) return false;
      const Volume* v = Fixed(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (!v || v->params.trigger) return false;
      if (!(options.layerMask & (1u << (static_cast<unsigned>(v->collider->layer) & 31u)))) return false;
      return !options.ignore || !IsWithin(v->collider->sceneObject(), options.ignore);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Returning the old fraction drops the hit and lets the sweep go on. Dropped are surfaces
      // the motion runs along or away from, so a volume resting against a wall can still leave it,
      // and ground: a 30 degree slope has an upward part of 0.87 and is ignored, while a 60 degree
      // one has 0.5 and stops the motion.
      if (n.dot(dir) > -kAlongSurface || n.y() > kStandsOn) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    static constexpr float kAlongSurface = 1e-3f;  // |cos| of a motion that grazes the surface
    static constexpr float kStandsOn = 0.7f;       // a surface this upward is ground underfoot
    const QueryOptions& options;
    btVector3 dir;
  };

  // Declaration order counts: the world uses the four members before it, and the entries come
  // after it so that they are destroyed first.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<Entry>> entries;  // in order of first registration
  // The maps hold bare pointers into entries, so Remove and Drop erase from them before the Volume
  // or Entry is freed.
  std::unordered_map<const SceneObject*, Entry*> byObject;
  std::unordered_map<const Collider*, Volume*> byCollider;
  std::unordered_map<const PhysicsBody*, Entry*> byBody;
  std::unordered_map<PairKey, std::uint64_t, PairHash> pairs;  // touching pairs, by last step seen
  std::vector<Event> events;
  std::vector<Entry*> fresh;  // built since the last step
  std::uint64_t stamp = 0;
  std::uint64_t serial = 0;
};

// --- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Device& device) : device_(device), impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(Bt(gravity_));
  device_.AddStage(Device::Stage::Physics, [this] { Step(); });
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Device::Current().Subsystem<PhysicsWorld>(); }

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  impl_->world.setGravity(Bt(g));
}

void PhysicsWorld::Step() {
  // Runs even when no time passes, so that casts see objects moved during a pause.
  impl_->Sync();
  const float dt = device_.time().deltaTime;
  if (dt > 0) {
    // Splits the frame into equal steps of at most about 1/50 s: 0.05 s gives 2.5, so three steps
    // of 0.0167 s. The small subtraction keeps rounding from turning an exact 0.02 s into two
    // steps.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-3f)));
    for (int i = 0; i < steps; ++i) {
      // With 0 as its sub-step limit Bullet advances by exactly the time given, instead of saving
      // it up for fixed steps of its own.
      impl_->world.stepSimulation(dt / static_cast<float>(steps), 0);
      impl_->Collect();
    }
    impl_->WriteBack();
  }
  // Comes after WriteBack, so hooks see objects where the step left them and are free to move or
  // remove them.
  impl_->Deliver(device_.world());
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

// Returns how far the volume may go and moves nothing itself. The shape is built afresh from the
// collider's present fields and pose, so a change made this frame counts. The sweep tests the
// volume's own fixed object too, unless options.ignore covers it.
Vector3 PhysicsWorld::SlideMotion(const Collider& volume, Vector3 motion, const QueryOptions& options) const {
  constexpr int kSurfaces = 3;
  constexpr float kSkin = 0.01f;  // kept between the volume and what stops it
  constexpr float kShortest = 1e-5f;
  impl_->SyncFresh();
  const Pose pose = PoseOf(volume.sceneObject());
  const ShapeParams params = ParamsOf(volume, pose.scale);
  const std::unique_ptr<btCollisionShape> shape = MakeShape(params);
  const auto* convex = static_cast<const btConvexShape*>(shape.get());
  const Vector3 start = pose.position + pose.rotation * params.offset;
  Vector3 at = start, left = motion;
  // The shortest length also guards the divisions by length below; a zero motion returns zero at
  // once.
  for (int turn = 0; turn < kSurfaces && left.magnitude() > kShortest; ++turn) {
    const float length = left.magnitude();
    const btTransform from(Bt(pose.rotation), Bt(at)), to(Bt(pose.rotation), Bt(at + left));
    Impl::SweepCallback cb(options, from.getOrigin(), to.getOrigin(), Bt(left / length));
    impl_->world.convexSweepTest(convex, from, to, cb, 0);
    if (!cb.hasHit()) {
      at += left;
      break;
    }
    const float fraction = cb.m_closestHitFraction;
    // Stops a skin's width short of the surface, and never steps back when it is already closer
    // than that.
    at += left * (std::max(fraction * length - kSkin, 0.0f) / length);
    left = left * (1 - fraction);
    const Vector3 n = Ours(cb.m_hitNormalWorld).normalized();
    // For a motion of (1, 0, 1) that meets a wall with normal (-1, 0, 0) half way, (0.5, 0, 0.5)
    // is left over; taking out the part into the wall leaves (0, 0, 0.5) for the next turn.
    left -= n * Dot(left, n);  // what is left of the motion, along the surface
  }
  return at - start;
}

std::optional<RayHit> PhysicsWorld::CastRay(Vector3 origin, Vector3 direction, float maxDistance,
                                                const QueryOptions& options) const {
  const Vector3 dir = direction.normalized();
  // Written as a negated comparison so that a NaN distance is turned away too.
  if (!(maxDistance > 0) || dir == Vector3::zero()) return std::nullopt;
  const float length = std::min(maxDistance, kLongestRay);
  impl_->SyncFresh();
  Impl::RayCallback cb(options, origin, dir, length);
  impl_->broadphase.rayTest(Bt(origin), Bt(origin + dir * length), cb);
  if (!cb.volume) return std::nullopt;
  RayHit hit;
  hit.distance = cb.best;
  hit.point = origin + dir * cb.best;
  hit.normal = cb.normal.normalized();
  hit.collider = cb.volume->collider;
  return hit;
}

std::optional<RayHit> PhysicsWorld::CastSegment(Vector3 from, Vector3 to, const QueryOptions& options) const {
  // The direction need not be unit length, since CastRay normalises it; two equal points give a
  // distance of 0 and so no hit.
  return CastRay(from, to - from, Distance(from, to), options);
}

void PhysicsWorld::Add(Collider& c) {
  if (c.physics_) return;
  Impl::Entry& e = impl_->EntryOf(c.sceneObject());
  e.volumes.push_back(std::make_unique<Impl::Volume>());
  Impl::Volume& v = *e.volumes.back();
  v.collider = &c;
  v.owner = &e;
  // Disabling and enabling a collider gives it a new, later serial, and with it a later place in
  // the delivery order.
  v.serial = ++impl_->serial;
  impl_->byCollider[&c] = &v;
  c.physics_ = this;
  impl_->Rebuild(e);
}

// While the world is torn down the object is half gone: only Bullet's side is undone, and
// the entry goes once its last volume and body have.
void PhysicsWorld::Remove(Collider& c, bool tearingDown) {
  c.physics_ = nullptr;
  auto it = impl_->byCollider.find(&c);
  if (it == impl_->byCollider.end()) return;
  Impl::Entry& e = *it->second->owner;
  // Detach comes before the volume is erased, because Bullet still points to its shape. Everything
  // after it compares addresses only, so a collider in the middle of its destructor can be
  // removed.
  impl_->Detach(e);
  impl_->Forget(c);
  impl_->byCollider.erase(it);
  std::erase_if(e.volumes, [&](const auto& v) { return v->collider == &c; });
  if (e.volumes.empty() && !e.body)
    impl_->Drop(e);
  else if (tearingDown)
    e.stale = true;
  else
    impl_->Rebuild(e);
}

void PhysicsWorld::Add(PhysicsBody& b) {
  if (b.physics_) return;
  Impl::Entry& e = impl_->EntryOf(b.sceneObject());
  if (e.body) {
    // The refused body keeps a null physics_, so its velocity calls work on its own copies and its
    // destructor removes nothing.
    device_.log().Error("Only one physics body may move " + b.sceneObject().name());
    return;
  }
  e.body = &b;
  impl_->byBody[&b] = &e;
  b.physics_ = this;
  impl_->Rebuild(e);
}

void PhysicsWorld::Remove(PhysicsBody& b, bool tearingDown) {
  b.physics_ = nullptr;
  auto it = impl_->byBody.find(&b);
  if (it == impl_->byBody.end()) return;
  Impl::Entry& e = *it->second;
  // Done while e.body is still set, so the last velocity is saved in the body and it resumes with
  // it when enabled again.
  impl_->Detach(e);
  impl_->byBody.erase(it);
  e.body = nullptr;
  if (e.volumes.empty())
    impl_->Drop(e);
  else if (tearingDown)
    e.stale = true;
  else
    impl_->Rebuild(e);
}

Vector3 PhysicsWorld::VelocityOf(const PhysicsBody& b, bool angular) const {
  auto it = impl_->byBody.find(&b);
  const Impl::Entry* e = it == impl_->byBody.end() ? nullptr : it->second;
  // Without a simulated dynamic body, as when it is kinematic or its entry awaits a rebuild, the
  // component's copy is the answer.
  if (!e || !e->rigid || e->bodyParams.kinematic) return angular ? b.angularVelocity_ : b.velocity_;
  return Ours(angular ? e->rigid->getAngularVelocity() : e->rigid->getLinearVelocity());
}

void PhysicsWorld::SetVelocityOf(PhysicsBody& b, Vector3 v, bool angular) {
  auto it = impl_->byBody.find(&b);
  Impl::Entry* e = it == impl_->byBody.end() ? nullptr : it->second;
  // Nothing is lost by returning: the setters in PhysicsBody have already stored the value, and
  // BuildBody starts a dynamic body from it.
  if (!e || !e->rigid || e->bodyParams.kinematic) return;
  if (angular)
    e->rigid->setAngularVelocity(Bt(v));
  else
    e->rigid->setLinearVelocity(Bt(v));
}

}  // namespace brakmoor
