/*
 * Holds the data of the scene tree and the typed component searches over it. A SceneObject
 * contains its Transform and owns its components; the Transform links objects to each other with
 * plain pointers that own nothing. Transform stores local values alone, and the world-space calls
 * are computed from them and the parents. New components enter through Attach, which passes them
 * to Adopt, and the searches skip components marked as being destroyed.
 */
#pragma once
// Scene objects: a name, a tag, an active flag, a transform in a hierarchy, and components.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class SceneObject;
class World;

// Position, rotation and scale relative to the parent, and the hierarchy itself.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& sceneObject() const { return *owner_; }

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  // Normalized so that repeated small turns do not let rounding errors build up in the stored
  // quaternion.
  void SetLocalRotation(Quaternion r) { localRotation_ = r.normalized(); }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  // Only the quaternion is kept, so localEulerAngles() may give back different angles that
  // describe the same rotation.
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  // In world space.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  // The two calls do not affect each other: each depends on the parent's pose and its own
  // argument.
  void SetPose(Vector3 p, Quaternion r) {
    SetPosition(p);
    SetRotation(r);
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
  // Multiplying on the right turns the object about its own, already turned axes; multiplying on
  // the left would turn it about the parent's axes.
  void Rotate(Vector3 localEulerDeg) { SetLocalRotation(localRotation_ * Quaternion::Euler(localEulerDeg)); }
  void LookAt(Vector3 worldTarget, Vector3 up = Vector3::up()) {
    SetRotation(Quaternion::Facing(worldTarget - position(), up));
  }
  Vector3 ToWorldPoint(Vector3 local) const;
  Vector3 ToLocalPoint(Vector3 world) const;

  // Hierarchy.
  Transform* parent() const;
  // Keeps the world position and rotation unless `keepWorld` is false.
  void SetParent(Transform* parent, bool keepWorld = true);
  Transform* root();
  std::size_t childCount() const { return children_.size(); }
  Transform& GetChild(std::size_t i) const;
  const std::vector<SceneObject*>& children() const { return children_; }
  // A descendant by name, or by a path of names separated by '/'. Inactive ones count too.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* owner_;
  // Null for a root. This link and the parent's children_ describe the same edge, so they must
  // change together, as SetParent does.
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  // One rather than zero, because scales multiply down the chain and a zero would collapse
  // everything below.
  Vector3 localScale_ = Vector3::one();
};

class SceneObject : public Referenceable {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool HasTag(std::string_view t) const { return tag_ == t; }

  // The object's own switch, whatever its parents say. Under a hidden parent an object can have
  // activeFlag() true and activeInScene() false.
  bool activeFlag() const { return activeFlag_; }
  bool activeInScene() const { return activeInScene_; }
  void SetActive(bool active);
  // Marked by World::Destroy; the object goes at the end of the frame.
  bool destroying() const { return destroying_; }
  // Which scene the object belongs to; -1 once kept across scene loads.
  int sceneHandle() const { return scene_; }

  // The component is built on the heap, so the returned reference stays valid when components_
  // grows. The object owns it from Adopt on.
  template <class T, class... Args>
  T& Attach(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Adopt(std::move(c));
    return ref;
  }

  // The first match in the order of attachment, or null. The dynamic_cast lets T be a base class
  // or an interface as well as the exact type.
  template <class T>
  T* FindComponent() const {
    for (const auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // On this object or its descendants, depth first; inactive objects only when asked.
  template <class T>
  T* FindComponentBelow(bool includeInactive = false) const {
    // An inactive object ends the search for its whole subtree, which loses nothing: no descendant
    // can be active in the scene below it.
    if (!includeInactive && !activeInScene_) return nullptr;
    if (auto* t = FindComponent<T>()) return t;
    for (SceneObject* child : transform_.children_)
      if (auto* t = child->FindComponentBelow<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponentsBelow(bool includeInactive = false) const {
    std::vector<T*> out;
    // One vector is passed down and filled in place, each object's matches ahead of those of its
    // children.
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Starts with this object, then climbs to the root, and does not look at the active state.
  template <class T>
  T* FindComponentAbove() const {
    for (const SceneObject* o = this; o; o = o->transform_.parent_)
      if (auto* t = o->FindComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInScene_) return;
    for (auto* t : FindComponents<T>()) out.push_back(t);
    for (SceneObject* child : transform_.children_) child->template CollectInChildren<T>(out, includeInactive);
  }
  void Adopt(std::unique_ptr<Component> c);
  void RefreshActiveInScene();

  World* world_;
  Transform transform_;
  std::string name_;
  // An object without a tag of its own therefore matches HasTag("Untagged"), not an empty tag.
  std::string tag_ = "Untagged";
  bool activeFlag_ = true;
  // A stored result: activeFlag_ combined with the parent's activeInScene_. Any change to either
  // needs RefreshActiveInScene, or the searches here work on a stale value.
  bool activeInScene_ = true;
  bool building_ = false;    // made by a builder that has not finished; hooks wait
  bool destroying_ = false;
  int scene_ = 0;
  // The order matters where several components match, since FindComponent returns the earliest.
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace brakmoor
