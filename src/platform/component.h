#pragma once
// Components: the game's classes, attached to scene objects and called by the world.
//
// Hooks, in the order the world calls them for one component:
//   OnCreate      once, when its object is first active in the scene (after a builder has set
//                 the component's fields, for objects made by scene builders and templates)
//   OnEnabled      each time it becomes enabled and active
//   OnStart       once, before its first OnFrame, in the frame after it first became enabled
//   OnFrame       every frame while enabled and active
//   OnLateFrame   every frame after all OnFrame hooks, timed operations and sequences
//   OnContact / OnTriggerEntry   from the physics step
//   OnDisabled     each time it stops being enabled and active (also before destruction)
//   OnDestroyed   once, at the end of the frame in which it or its object was destroyed

#include <string>
#include <string_view>

#include "platform/call_table.h"
#include "platform/handle.h"
#include "platform/sequence.h"

namespace brakmoor {

class Collider;
class Device;
class SceneObject;
class Log;
class Transform;
class World;
struct Contact;
struct Time;

class Component : public Referenceable {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& sceneObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  Device& device() const;
  Log& log() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return on_; }

  // The operations of this component that may be called by name (see CallTable).
  virtual const CallTable* calls() const { return nullptr; }

  // Calls the named operation after `seconds` of game time (a time scale of 0 holds it).
  void CallLater(std::string_view name, float seconds);
  void CancelCallLater(std::string_view name);
  void CancelAllCallLater();
  bool IsCallPending(std::string_view name) const;
  // Calls the named operation now; false (and an error line) when it has no such operation
  // or the arguments do not fit its signature.
  bool CallByName(std::string_view name, const CallArgs& args = {});

  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

 protected:
  virtual void OnCreate() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnContact(const Contact&) {}
  virtual void OnTriggerEntry(Collider&) {}
  virtual void OnDestroyed() {}

 private:
  friend class World;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;   // OnCreate has run
  bool on_ = false;        // OnEnabled has run and OnDisabled has not since
  bool started_ = false;   // OnStart has run
  bool destroying_ = false;
};

}  // namespace brakmoor
