/*
 * Carries out a component's requests through the world of the scene object it is attached to,
 * handing the component itself along as the owner of its delayed calls and sequences. The
 * accessors go from object to world to device, so object_ must be set before any of them runs.
 * Only CallByName does its own work here, looking in the table that calls() returns.
 */
#include "platform/component.h"

#include <string>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace brakmoor {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
Device& Component::device() const { return object_->world().device(); }
Log& Component::log() const { return device().log(); }
const Time& Component::time() const { return device().time(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is changed first, so Refresh sees the new value.
  world().Refresh(*this);
}

void Component::CallLater(std::string_view name, float seconds) {
  // A negative delay counts as zero: at time 10, -2 is due at 10 and 3 at 13.
  world().ScheduleCall(*this, name, time().time + (seconds > 0 ? seconds : 0));
}

void Component::CancelCallLater(std::string_view name) {
  // CancelAllCallLater passes an empty name, so one given here must not reach the world.
  if (!name.empty()) world().CancelCalls(*this, name);
}

void Component::CancelAllCallLater() { world().CancelCalls(*this, {}); }

bool Component::IsCallPending(std::string_view name) const { return world().HasCall(*this, name); }

bool Component::CallByName(std::string_view name, const CallArgs& args) {
  const CallTable* table = calls();
  const CallEntry* entry = table ? table->Find(name) : nullptr;
  if (!entry) {
    log().Error("No operation " + std::string(name) + " on " + object_->name());
    return false;
  }
  if (!entry->Accepts(args)) {
    log().Error("Wrong arguments for " + std::string(name) + " on " + object_->name());
    return false;
  }
  entry->invoke(*this, args);
  return true;
}

SequenceId Component::StartSequence(Sequence sequence) { return world().AddSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceId id) { world().StopSequence(id); }
void Component::StopAllSequences() { world().StopSequences(*this); }

}  // namespace brakmoor
