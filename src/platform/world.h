#pragma once
// The world of one device: every scene object, the dispatch of component hooks, deferred
// destruction, calls started by name after a delay, timed sequences and object lookup.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/sequence.h"

namespace brakmoor {

class Catalog;
class Collider;
class Device;
struct Contact;
struct Time;

class World {
 public:
  explicit World(Device& device);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Device& device() const { return *device_; }
  const Time& time() const;

  // A new empty object in the scene being built (or the current scene), under `parent`.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

  // While a build is open, new objects wait: their components get no hooks until the
  // outermost build ends, so a builder can set every field first, as an editor would.
  class Build {
   public:
    explicit Build(World& w) : world_(&w) { ++world_->buildDepth_; }
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;
    ~Build() { world_->EndBuild(); }

   private:
    World* world_;
  };

  // Builds the named template at a position and rotation; null (and an error line) when no
  // template has that name.
  SceneObject* Spawn(std::string_view templateName, Vector3 position = {},
                          Quaternion rotation = {}, SceneObject* parent = nullptr);

  // Destruction is deferred to the end of the frame (or `seconds` of game time later).
  void Destroy(SceneObject& object, float seconds = 0);
  void Destroy(Component& component);
  // Keeps a root object (and its children) when another scene loads.
  void KeepAcrossLoads(SceneObject& object);

  // Lookup. Find and FindTagged see active objects only, like a player would.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindTagged(std::string_view tag) const;
  // Every active object of that name (no paths), in the order Find meets them.
  std::vector<SceneObject*> FindAllNamed(std::string_view name) const;
  // As Find, but inactive objects count too.
  SceneObject* FindAny(std::string_view nameOrPath) const;
  std::vector<SceneObject*> FindAllTagged(std::string_view tag) const;
  template <class T>
  T* FindFirstInWorld(bool includeInactive = false) const {
    for (const auto& o : objects_)
      if (!o->destroying_ && (includeInactive || o->activeInScene_))
        if (auto* t = o->FindComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAllInWorld(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& o : objects_)
      if (!o->destroying_ && (includeInactive || o->activeInScene_))
        for (auto* t : o->FindComponents<T>()) out.push_back(t);
    return out;
  }
  std::vector<SceneObject*> RootObjects() const;
  std::size_t objectCount() const { return objects_.size(); }

  // Contact and trigger-entry hooks for every enabled component of `object` (from the
  // physics step, after the solver has finished).
  void DeliverContact(SceneObject& object, const Contact& contact);
  void DeliverTriggerEntry(SceneObject& object, Collider& other);

  // Frame steps, called by the device in its frame order.
  void StartPending();
  void RunFrameHooks();
  void RunTimed();
  void RunLateFrameHooks();
  void SweepDestroyed();

  // Scene changes (called by the scene loader): destroys every object of the old scene at
  // once, except those kept across loads, and builds the new one.
  void ReplaceScene(int newSceneHandle, const std::function<void(World&)>& builder);
  int sceneHandle() const { return scene_; }

  // Used by components.
  void ScheduleCall(Component& target, std::string_view name, double dueTime);
  void CancelCalls(const Component& target, std::string_view name);  // empty name: all
  bool HasCall(const Component& target, std::string_view name) const;
  SequenceId AddSequence(Component& owner, Sequence s);
  void StopSequence(SequenceId id);
  void StopSequences(const Component& owner);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  struct PendingCall {
    Ref<Component> target;
    std::string name;
    double due;
    std::uint64_t order;
  };
  struct Running {
    Ref<Component> owner;
    Sequence seq;
    SequenceId id;
    double resumeAt = 0;       // game or real time, by the wait kind
    std::int64_t readyFrame = 0;
    bool stopped = false;
  };
  struct TimedDestroy {
    Ref<SceneObject> object;
    double due;
  };

  void EndBuild();
  void Register(Component& c);
  void Refresh(Component& c);  // brings the hooks up to date with the component's state
  void RefreshTree(SceneObject& o);
  void MarkDestroy(SceneObject& o);
  void DestroyNow(SceneObject& o);
  void Arm(Running& r);        // records when a sequence's current wait ends
  bool Ready(const Running& r) const;
  void ResumeSequence(Running& r);

  Device* device_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> dispatch_;     // every live component, in creation order
  std::vector<Component*> startQueue_;
  std::vector<SceneObject*> building_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<PendingCall> calls_;
  std::vector<Running> sequences_;
  std::vector<Running> newSequences_;
  bool resumingSequences_ = false;
  int buildDepth_ = 0;
  int scene_ = 0;
  std::uint64_t callOrder_ = 0;
  std::uint64_t nextSequenceId_ = 1;
  bool dispatchHasHoles_ = false;
};

}  // namespace brakmoor
