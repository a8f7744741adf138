/*
 * Works out world-space poses from stored local ones and keeps the hierarchy, the active state and
 * the component list consistent. World values are not cached: each read climbs the parent chain,
 * and each world setter converts back into the parent's space. SetParent and SetActive first
 * change the link or flag, then recompute the active state down the subtree, and last hand the
 * tree to the world. Adopt is the step where a new component gets its object and reaches the
 * world.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/world.h"

namespace brakmoor {
namespace {
// A zero scale on an axis gives 0 there instead of infinity or NaN: 6 over scale 2 is 3, 6 over
// scale 0 is 0.
Vector3 SafeDivide(Vector3 v, Vector3 s) {
  auto d = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

// --- Transform -------------------------------------------------------------------------

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  const Transform& p = parent_->transform();
  // Scale first, then rotate, then move. With an unrotated parent at x = 10 and scale 2, a local x
  // of 3 ends at 3 * 2 + 10 = 16.
  return p.rotation() * Scale(p.worldScale(), localPosition_) + p.position();
}

Quaternion Transform::rotation() const {
  if (!parent_) return localRotation_;
  return parent_->transform().rotation() * localRotation_;
}

Vector3 Transform::worldScale() const {
  if (!parent_) return localScale_;
  return Scale(parent_->transform().worldScale(), localScale_);
}

void Transform::SetPosition(Vector3 p) {
  if (!parent_) {
    localPosition_ = p;
    return;
  }
  const Transform& t = parent_->transform();
  // Undoes position() in reverse order: move, rotation, scale. World x 16 under that parent at 10
  // with scale 2 gives (16 - 10) / 2 = 3.
  localPosition_ = SafeDivide(t.rotation().inverse() * (p - t.position()), t.worldScale());
}

void Transform::SetRotation(Quaternion r) {
  localRotation_ = parent_ ? (parent_->transform().rotation().inverse() * r).normalized() : r.normalized();
}

Vector3 Transform::ToWorldPoint(Vector3 local) const { return rotation() * Scale(worldScale(), local) + position(); }

Vector3 Transform::ToLocalPoint(Vector3 world) const {
  return SafeDivide(rotation().inverse() * (world - position()), worldScale());
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = &t->parent_->transform();
  return t;
}

Transform& Transform::GetChild(std::size_t i) const { return children_.at(i)->transform(); }

bool Transform::IsChildOf(const Transform& other) const {
  // The walk starts at this transform, so it counts as a child of itself; SetParent relies on that
  // to refuse an object as its own parent.
  for (const Transform* t = this; t; t = t->parent()) if (t == &other) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  // Each level looks at direct children only. With two children named A, "A/B" tries the second
  // when the first holds no B.
  for (SceneObject* child : children_) {
    if (child->destroying() || child->name() != head) continue;
    if (slash == std::string_view::npos) return &child->transform();
    if (Transform* t = child->transform().Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  SceneObject* np = newParent ? &newParent->sceneObject() : nullptr;
  if (np == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  // Read before the link changes, since both values are computed through parent_.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  if (parent_) std::erase(parent_->transform().children_, owner_);
  parent_ = np;
  if (parent_) parent_->transform().children_.push_back(owner_);
  // Local scale is left as it is, so the world scale can change with the new parent.
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  SceneObject& o = *owner_;
  if (parent_) {
    // Children belong to their root's scene.
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
      SceneObject* g = stack.back();
      stack.pop_back();
      g->scene_ = parent_->scene_;
      for (SceneObject* c : g->transform().children_) stack.push_back(c);
    }
  }
  // Needs the new parent_ in place, because the state is derived from the parent's.
  o.RefreshActiveInScene();
  o.world().RefreshTree(o);
}

// --- SceneObject ------------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (activeFlag_ == active) return;
  activeFlag_ = active;
  RefreshActiveInScene();
  world_->RefreshTree(*this);
}

void SceneObject::RefreshActiveInScene() {
  const SceneObject* p = transform_.parent_;
  // Set before the children are visited, as each child reads its parent's fresh value.
  activeInScene_ = activeFlag_ && (!p || p->activeInScene_);
  for (SceneObject* c : transform_.children_) c->RefreshActiveInScene();
}

void SceneObject::Adopt(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Set before the world gets the component, so that it already knows its object when registered.
  // Moving the pointer into the list leaves `ref` valid.
  ref.object_ = this;
  components_.push_back(std::move(c));
  world_->Register(ref);
  world_->Refresh(ref);
}

}  // namespace brakmoor
