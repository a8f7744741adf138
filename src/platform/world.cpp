/*
 * Owns the scene objects and drives their components through a life of flags: created, on,
 * started, destroying, dead. Refresh is where the create, enable and disable hooks follow from an
 * object's state, while the frame steps walk flat lists of raw component pointers. Destruction
 * only queues; SweepDestroyed runs the last hooks and purges those lists before it frees memory,
 * so the pointers stay valid in between. Hooks may create, destroy or schedule while a list is
 * being walked, which is why the loops use indexes, Refs or batches moved out beforehand.
 */
#include "platform/world.h"

#include <algorithm>
#include <exception>

#include "platform/catalog.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/time.h"

namespace brakmoor {

World::World(Device& device) : device_(&device) {}

World::~World() {
  // Tear down without hooks: the device is going away.
  for (auto& o : objects_) o->MarkDead();
  // Sequences go before the objects, since their suspended frames may still refer to their owners.
  sequences_.clear();
  newSequences_.clear();
  objects_.clear();
}

const Time& World::time() const { return device_->time(); }

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  o.scene_ = scene_;
  // During a build the object is only noted here; the flag makes Refresh hold back its hooks until
  // EndBuild.
  if (buildDepth_ > 0) {
    o.building_ = true;
    building_.push_back(&o);
  }
  if (parent) o.transform().SetParent(&parent->transform(), false);
  return o;
}

void World::EndBuild() {
  // Builds nest: a Spawn inside a scene builder takes the depth from 1 to 2 and back to 1, so its
  // objects wait for the outer build too.
  if (--buildDepth_ > 0) return;
  // Refs replace the raw pointers because a hook run below may end another object of the batch.
  // The list is emptied before any hook runs, so a hook can open a build of its own.
  std::vector<Ref<SceneObject>> built(building_.begin(), building_.end());
  building_.clear();
  // The flags are cleared for the whole batch first, so a hook of the first object can already
  // reach live ones later in the batch.
  for (auto& o : built)
    if (o) o->building_ = false;
  for (auto& o : built) {
    if (!o) continue;
    // Hooks may add components; index so the loop survives that.
    for (std::size_t i = 0; o && i < o->components_.size(); ++i) Refresh(*o->components_[i]);
  }
}

SceneObject* World::Spawn(std::string_view templateName, Vector3 position, Quaternion rotation,
                               SceneObject* parent) {
  const TemplateBuilder* builder = device_->catalog().FindTemplate(templateName);
  if (!builder) {
    device_->log().Error("No template named " + std::string(templateName));
    return nullptr;
  }
  // Keeps the build open until the function returns, so the hooks see the parent, position and
  // rotation set below.
  Build build(*this);
  SceneObject& root = (*builder)(*this);
  if (parent) root.transform().SetParent(&parent->transform(), false);
  root.transform().SetPosition(position);
  root.transform().SetRotation(rotation);
  return &root;
}

void World::Register(Component& c) { dispatch_.push_back(&c); }

void World::Refresh(Component& c) {
  SceneObject& o = *c.object_;
  // Creation does not depend on enabled_: a disabled component on an active object still gets
  // OnCreate, once.
  const bool live = o.activeInScene_ && !o.building_ && !c.destroying_;
  if (live && !c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  // Worked out afresh, not taken from `live`, because OnCreate may have disabled or destroyed the
  // component or switched its object off.
  const bool shouldBeOn = o.activeInScene_ && !o.building_ && !c.destroying_ && c.enabled_ && c.created_;
  if (shouldBeOn && !c.on_) {
    // The flag changes before the hook is called, so a Refresh reached from inside the hook does
    // not run it a second time.
    c.on_ = true;
    if (!c.started_) startQueue_.push_back(&c);
    c.OnEnabled();
  } else if (!shouldBeOn && c.on_) {
    c.on_ = false;
    c.OnDisabled();
  }
  // Sequences stop with their object; a component that is only disabled keeps them.
  if (!o.activeInScene_) StopSequences(c);
}

void World::RefreshTree(SceneObject& root) {
  Ref<SceneObject> self(root);
  for (std::size_t i = 0; self && i < root.components_.size(); ++i) Refresh(*root.components_[i]);
  if (!self) return;
  // Works on a copy, since hooks may move, add or destroy children while the walk goes on.
  std::vector<Ref<SceneObject>> children(root.transform().children_.begin(), root.transform().children_.end());
  for (auto& c : children)
    if (c) RefreshTree(*c);
}

// --- Destruction -------------------------------------------------------------------------

void World::Destroy(SceneObject& object, float seconds) {
  if (seconds > 0) {
    // With 3 seconds asked for at game time 12, the first RunTimed at 15 or later queues the
    // object, and the sweep after it runs the hooks.
    timedDestroys_.push_back({Ref<SceneObject>(object), time().time + seconds});
    return;
  }
  MarkDestroy(object);
}

void World::Destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  componentDestroyQueue_.push_back(&component);
}

// The flag keeps an object from being queued twice and hides it from lookups at once. Children are
// not flagged until DestroyNow gathers them.
void World::MarkDestroy(SceneObject& o) {
  if (o.destroying_) return;
  o.destroying_ = true;
  destroyQueue_.push_back(&o);
}

void World::DestroyNow(SceneObject& root) {
  // Gather the subtree, then run the hooks in order: disable, destroyed.
  std::vector<SceneObject*> tree{&root};
  // The list grows while it is walked, which puts parents ahead of their children.
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (SceneObject* c : tree[i]->transform().children_) tree.push_back(c);
  if (root.transform().parent_) std::erase(root.transform().parent_->transform().children_, &root);
  root.transform().parent_ = nullptr;
  // The whole subtree is flagged before the first hook, so lookups made in a hook no longer find
  // any part of it.
  for (SceneObject* g : tree) {
    g->destroying_ = true;
    g->activeInScene_ = false;
  }
  for (SceneObject* g : tree)
    for (auto& c : g->components_) {
      c->destroying_ = true;
      if (c->on_) {
        c->on_ = false;
        c->OnDisabled();
      }
    }
  for (SceneObject* g : tree)
    for (auto& c : g->components_)
      if (c->created_) c->OnDestroyed();
  // Objects are marked dead only after the last hook, so OnDestroyed can still reach the rest of
  // the subtree through Refs.
  for (SceneObject* g : tree) {
    for (auto& c : g->components_) c->MarkDead();
    g->MarkDead();
  }
}

void World::SweepDestroyed() {
  bool any = false;
  // Hooks may queue further destruction, so this repeats until both queues stay empty. Each batch
  // is moved out first, because the hooks append to the queues.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    any = true;
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (SceneObject* o : objects)
      if (o->alive()) DestroyNow(*o);
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : comps) {
      // The component may have died already with its object in the loop above.
      if (!c->alive()) continue;
      if (c->on_) {
        c->on_ = false;
        c->OnDisabled();
      }
      if (c->created_) c->OnDestroyed();
      c->MarkDead();
    }
  }
  if (!any) return;
  // Sequences of dead owners go first (their frames may refer to the owner), then dead
  // components leave the dispatch list while their memory is still held, then go.
  if (!resumingSequences_) std::erase_if(sequences_, [](const Running& r) { return !r.owner; });
  std::erase_if(dispatch_, [](Component* c) { return !c->alive(); });
  std::erase_if(startQueue_, [](Component* c) { return !c->alive(); });
  for (auto& o : objects_)
    if (o->alive()) std::erase_if(o->components_, [](const auto& c) { return !c->alive(); });
  std::erase_if(objects_, [](const auto& o) { return !o->alive(); });
}

void World::KeepAcrossLoads(SceneObject& object) {
  // Climbs to the root even when handed a child, since ReplaceScene looks at the mark -1 on roots
  // only.
  SceneObject& root = object.transform().root()->sceneObject();
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* g = stack.back();
    stack.pop_back();
    g->scene_ = -1;
    for (SceneObject* c : g->transform().children_) stack.push_back(c);
  }
}

void World::ReplaceScene(int newSceneHandle, const std::function<void(World&)>& builder) {
  for (auto& o : objects_)
    if (!o->transform().parent_ && o->scene_ != -1) MarkDestroy(*o);
  SweepDestroyed();
  // Set before the builder runs, because CreateObject stamps this handle on new objects.
  scene_ = newSceneHandle;
  Build build(*this);
  builder(*this);
}

// --- Lookup ------------------------------------------------------------------------------

SceneObject* World::Find(std::string_view name) const {
  // For "A/B/C" the head is "A" and "B/C" is looked up beneath it. A path must start at a root,
  // while a bare name matches at any depth. When one root lacks the rest of the path, the next
  // root of that name is tried.
  const auto slash = name.find('/');
  const std::string_view head = name.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroying_ || !o->activeInScene_ || o->name_ != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (o->transform().parent_) continue;
    if (Transform* t = o->transform().Find(name.substr(slash + 1)); t && t->sceneObject().activeInScene())
      return &t->sceneObject();
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindAllNamed(std::string_view name) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->destroying_ && o->activeInScene_ && o->name_ == name) out.push_back(o.get());
  return out;
}

SceneObject* World::FindAny(std::string_view name) const {
  const auto slash = name.find('/');
  const std::string_view head = name.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroying_ || o->name_ != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (o->transform().parent_) continue;
    // Unlike Find, this accepts a target that is inactive.
    if (Transform* t = o->transform().Find(name.substr(slash + 1))) return &t->sceneObject();
  }
  return nullptr;
}

SceneObject* World::FindTagged(std::string_view tag) const {
  for (const auto& o : objects_)
    if (!o->destroying_ && o->activeInScene_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::FindAllTagged(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->destroying_ && o->activeInScene_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> World::RootObjects() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->destroying_ && !o->transform().parent_) out.push_back(o.get());
  return out;
}

void World::DeliverContact(SceneObject& object, const Contact& contact) {
  Ref<SceneObject> self(object);
  // The size is read again each time, so a component added by a hook gets the contact too if it is
  // on; the Ref ends the loop if the object dies.
  for (std::size_t i = 0; self && i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.on_) c.OnContact(contact);
  }
}

void World::DeliverTriggerEntry(SceneObject& object, Collider& other) {
  Ref<SceneObject> self(object);
  for (std::size_t i = 0; self && i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.on_) c.OnTriggerEntry(other);
  }
}

// --- Frame steps -------------------------------------------------------------------------

void World::StartPending() {
  // The queue may grow during the loop: what an OnStart switches on is started in the same pass. A
  // component switched off before its turn is dropped, and Refresh queues it again when it comes
  // back on.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (c->on_ && !c->started_) {
      c->started_ = true;
      c->OnStart();
    }
  }
  startQueue_.clear();
}

void World::RunFrameHooks() {
  // The count is fixed up front, so components registered by a hook wait for the next pass.
  const std::size_t n = dispatch_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = dispatch_[i];
    if (c->on_ && c->started_) c->OnFrame();
  }
}

void World::RunLateFrameHooks() {
  const std::size_t n = dispatch_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = dispatch_[i];
    if (c->on_ && c->started_) c->OnLateFrame();
  }
}

void World::RunTimed() {
  const double now = time().time;

  if (!timedDestroys_.empty()) {
    std::vector<TimedDestroy> due;
    std::erase_if(timedDestroys_, [&](TimedDestroy& d) {
      if (!d.object) return true;
      if (d.due > now) return false;
      due.push_back(d);
      return true;
    });
    for (auto& d : due)
      if (d.object) MarkDestroy(*d.object);
  }

  if (!calls_.empty()) {
    // Due calls leave calls_ before any of them runs, because a called method may schedule more.
    // Such a new call waits for the next RunTimed even if its time has already come.
    std::vector<PendingCall> due;
    std::erase_if(calls_, [&](PendingCall& c) {
      if (!c.target) return true;
      if (c.due > now) return false;
      due.push_back(std::move(c));
      return true;
    });
    // calls_ is in scheduling order, so sort by time, then by order: (due 2.0, order 5), (2.0, 3),
    // (1.5, 9) run as 9, 3, 5.
    std::sort(due.begin(), due.end(),
              [](const PendingCall& a, const PendingCall& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& c : due)
      if (c.target && !c.target->destroying_) c.target->CallByName(c.name);
  }

  // While this is set, AddSequence appends to newSequences_ and SweepDestroyed leaves sequences_
  // alone, so the reference `r` below stays valid.
  resumingSequences_ = true;
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    Running& r = sequences_[i];
    if (!r.stopped && r.seq.valid() && r.owner && Ready(r)) ResumeSequence(r);
  }
  resumingSequences_ = false;
  std::erase_if(sequences_, [](const Running& r) { return r.stopped || !r.seq.valid() || r.seq.done() || !r.owner; });
  // These already ran to their first wait in AddSequence, so they only join the list here.
  for (auto& r : newSequences_)
    if (!r.stopped) sequences_.push_back(std::move(r));
  newSequences_.clear();
}

// --- Calls by name and sequences ---------------------------------------------------------

void World::ScheduleCall(Component& target, std::string_view name, double dueTime) {
  calls_.push_back({Ref<Component>(target), std::string(name), dueTime, callOrder_++});
}

void World::CancelCalls(const Component& target, std::string_view name) {
  std::erase_if(calls_, [&](const PendingCall& c) {
    return c.target.get() == &target && (name.empty() || c.name == name);
  });
}

bool World::HasCall(const Component& target, std::string_view name) const {
  // An empty name asks whether the target has any call pending.
  return std::any_of(calls_.begin(), calls_.end(), [&](const PendingCall& c) {
    return c.target.get() == &target && (name.empty() || c.name == name);
  });
}

// Times count from the actual resume, not from the previous due time: a 0.5 second wait due at
// 10.5 but resumed at 10.52 is followed by one ending at 11.02.
void World::Arm(Running& r) {
  const Wait& w = r.seq.wait();
  r.readyFrame = time().frameCount + 1;  // never resumes in the frame in which it waited
  switch (w.kind) {
    case Wait::Kind::GameSeconds: r.resumeAt = time().time + w.seconds; break;
    case Wait::Kind::RealSeconds: r.resumeAt = time().unscaledTime + w.seconds; break;
    default: break;
  }
}

bool World::Ready(const Running& r) const {
  if (time().frameCount < r.readyFrame) return false;
  const Wait& w = r.seq.wait();
  switch (w.kind) {
    case Wait::Kind::NextFrame: return true;
    case Wait::Kind::GameSeconds: return time().time >= r.resumeAt;
    case Wait::Kind::RealSeconds: return time().unscaledTime >= r.resumeAt;
    // The condition is asked anew on each check; a wait without one is ready at once.
    case Wait::Kind::Until: return !w.until || w.until();
  }
  return true;
}

void World::ResumeSequence(Running& r) {
  const bool more = r.seq.Resume();
  // The stored exception is thrown again only to read its message; catching it here keeps one
  // failed sequence from ending the frame step.
  if (auto err = r.seq.error()) {
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      device_->log().Error(std::string("Sequence failed: ") + e.what());
    } catch (...) {
      device_->log().Error("Sequence failed");
    }
    // An emptied sequence fails the valid() tests, so RunTimed drops it and AddSequence never
    // stores it.
    r.seq = Sequence();
    return;
  }
  if (more) Arm(r);
}

SequenceId World::AddSequence(Component& owner, Sequence s) {
  if (!s.valid() || !owner.sceneObject().activeInScene()) return {};
  Running r{Ref<Component>(owner), std::move(s), SequenceId{nextSequenceId_++}};
  // Runs up to the first wait right away, on a local, because the sequence may itself add others
  // and make the lists reallocate.
  ResumeSequence(r);
  // A sequence that finished at once still returns its id, though no list holds it, so stopping it
  // later does nothing.
  if (r.stopped || !r.seq.valid() || r.seq.done()) return r.id;
  // Copied out first, since `r` is moved from on the next line.
  const SequenceId id = r.id;
  (resumingSequences_ ? newSequences_ : sequences_).push_back(std::move(r));
  return id;
}

void World::StopSequence(SequenceId id) {
  // A sequence may stop itself while it runs: mark it, the frame's sweep drops it.
  for (auto* list : {&sequences_, &newSequences_})
    for (auto& r : *list)
      if (r.id == id) r.stopped = true;
}

void World::StopSequences(const Component& owner) {
  // Only marks, as the owner may be inside one of these sequences right now; erasing would destroy
  // a running frame.
  for (auto* list : {&sequences_, &newSequences_})
    for (auto& r : *list)
      if (r.owner.get() == &owner) r.stopped = true;
}

}  // namespace brakmoor
