/*
 * Plays an animation graph on one object. Setters and Play change parameter values and layer
 * clocks, and the late frame hook runs a step that advances each clock, calls the events it passed
 * and then looks for a transition. Values and clocks are stored in the order of the graph's
 * parameters and layers, so setting a graph rebuilds both. Events run other components' code in
 * the middle of a step, so the step compares the graph pointer and the layer's entry number
 * afterwards before it goes on.
 */
#include "platform/animation/animation_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/time.h"

namespace brakmoor {
namespace {

// A step longer than this many loops of a looping state calls the events of its last
// loops only, so a very short state under a huge step cannot stall the frame.
constexpr double kMaxLoopsPerStep = 64;

const char* KindName(ParameterKind k) {
  switch (k) {
    case ParameterKind::Float:
      return "a float";
    case ParameterKind::Bool:
      return "a bool";
    case ParameterKind::Trigger:
      return "a trigger";
  }
  return "?";
}

// A state without length counts as played once, which avoids dividing by zero: an exit time of 1
// is reached at once, one of 1.5 is not reached at all.
double Normalized(double time, float duration) { return duration > 0 ? time / duration : 1.0; }

}  // namespace

// The lists are emptied before the null check, so without a graph Clock finds no layer and the
// getters return their defaults. The entry counter is not reset, so a layer's entry number also
// changes when the graph does.
void AnimationController::SetGraph(std::shared_ptr<const AnimationGraph> graph) {
  graph_ = std::move(graph);
  values_.clear();
  layers_.clear();
  if (!graph_) return;
  for (const AnimationParameter& p : graph_->parameters()) values_.push_back({p.defaultFloat, p.defaultBool});
  layers_.resize(static_cast<std::size_t>(graph_->layerCount()));
  for (int i = 0; i < graph_->layerCount(); ++i) Enter(i, graph_->defaultState(i), 0);
}

// --- Parameters ---------------------------------------------------------------------------

const AnimationController::Value* AnimationController::Find(std::string_view name, ParameterKind kind) const {
  // Without a graph every name is unknown and ends in the same error line.
  const int i = graph_ ? graph_->FindParameter(name) : -1;
  if (i < 0) {
    log().Error("No animation parameter " + std::string(name) + " on " + sceneObject().name());
    return nullptr;
  }
  if (graph_->parameters()[static_cast<std::size_t>(i)].kind != kind) {
    log().Error("Animation parameter " + std::string(name) + " on " + sceneObject().name() + " is not " +
                KindName(kind));
    return nullptr;
  }
  return &values_[static_cast<std::size_t>(i)];
}

void AnimationController::WriteFloat(std::string_view name, float value) {
  if (Value* v = Find(name, ParameterKind::Float)) v->number = value;
}

float AnimationController::ReadFloat(std::string_view name) const {
  const Value* v = Find(name, ParameterKind::Float);
  return v ? v->number : 0;
}

void AnimationController::WriteBool(std::string_view name, bool value) {
  if (Value* v = Find(name, ParameterKind::Bool)) v->flag = value;
}

bool AnimationController::ReadBool(std::string_view name) const {
  const Value* v = Find(name, ParameterKind::Bool);
  return v && v->flag;
}

// A trigger is a flag, not a count: set twice before a step, it is still used up by one step.
void AnimationController::Trigger(std::string_view name) {
  if (Value* v = Find(name, ParameterKind::Trigger)) v->flag = true;
}

void AnimationController::ClearTrigger(std::string_view name) {
  if (Value* v = Find(name, ParameterKind::Trigger)) v->flag = false;
}

bool AnimationController::IsTriggerSet(std::string_view name) const {
  const Value* v = Find(name, ParameterKind::Trigger);
  return v && v->flag;
}

// --- States -------------------------------------------------------------------------------

bool AnimationController::Play(std::string_view state, int layer, float normalizedTime) {
  const int s = graph_ ? graph_->FindState(layer, state) : -1;
  if (s < 0) {
    log().Error("No animation state " + std::string(state) + " on layer " + std::to_string(layer) + " of " +
                sceneObject().name());
    return false;
  }
  // A negative, infinite or NaN start becomes 0. Values above 1 are kept: 2.5 on a 2-second state
  // starts its clock at 5 seconds.
  const double t = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0;
  Enter(layer, s, t * graph_->state(layer, s).duration);
  return true;
}

const AnimationController::LayerClock* AnimationController::Clock(int layer) const {
  return layer >= 0 && static_cast<std::size_t>(layer) < layers_.size() ? &layers_[static_cast<std::size_t>(layer)]
                                                                        : nullptr;
}

const std::string& AnimationController::CurrentStateName(int layer) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  const LayerClock* c = Clock(layer);
  return c ? graph_->state(layer, c->state).name : kNone;
}

bool AnimationController::IsInState(int layer, std::string_view state) const {
  return Clock(layer) && CurrentStateName(layer) == state;
}

double AnimationController::StateTime(int layer) const {
  const LayerClock* c = Clock(layer);
  return c ? c->time : 0;
}

double AnimationController::NormalizedTime(int layer) const {
  const LayerClock* c = Clock(layer);
  return c ? Normalized(c->time, graph_->state(layer, c->state).duration) : 0;
}

// The number comes from one counter for all layers, so re-entering the same state is noticed too,
// which comparing state indices would miss.
void AnimationController::Enter(int layer, int state, double time) {
  LayerClock& c = layers_[static_cast<std::size_t>(layer)];
  c.state = state;
  c.time = time;
  c.fresh = true;
  c.entry = ++entries_;
}

// --- The step -----------------------------------------------------------------------------

void AnimationController::OnLateFrame() { Step(time().deltaTime); }

bool AnimationController::Holds(const AnimationGraph::Transition& t, int layer, const LayerClock& clock) const {
  // A negative source means any state. Such a transition skips the state it leads to unless toSelf
  // is set; otherwise a condition that stays true would restart that state in each step.
  if (t.from >= 0 ? t.from != clock.state : (t.to == clock.state && !t.toSelf)) return false;
  // The normalized time is not wrapped at a loop: with an exit time of 0.75, a looping 2-second
  // state may leave at any step from 1.5 seconds on, later loops included.
  if (t.exitTime && Normalized(clock.time, graph_->state(layer, clock.state).duration) < *t.exitTime) return false;
  for (const AnimationGraph::Condition& c : t.conditions) {
    const Value& v = values_[static_cast<std::size_t>(c.parameter)];
    switch (c.kind) {
      case ConditionKind::Greater:
        // Written as a negated comparison so that a NaN value fails the condition, here and for
        // Less.
        if (!(v.number > c.threshold)) return false;
        break;
      case ConditionKind::Less:
        if (!(v.number < c.threshold)) return false;
        break;
      case ConditionKind::IsTrue:
      case ConditionKind::Triggered:
        if (!v.flag) return false;
        break;
      case ConditionKind::IsFalse:
        if (v.flag) return false;
        break;
    }
  }
  return true;
}

void AnimationController::Step(float dt) {
  // The negated test also turns away a NaN step, which would spoil the clocks for good.
  if (!graph_ || !(dt > 0)) return;
  // An event may replace the graph; this keeps the one being stepped alive until the end.
  const std::shared_ptr<const AnimationGraph> graph = graph_;
  // Used triggers are only noted here; resetting them at once would hide them from later layers.
  std::vector<int> usedTriggers;
  for (int li = 0; li < graph->layerCount(); ++li) {
    LayerClock& clock = layers_[static_cast<std::size_t>(li)];
    // Start time, freshness and entry number are copied before the events run, because an event
    // that plays a state overwrites them in the clock.
    const double from = clock.time;
    const bool fresh = clock.fresh;
    const std::uint64_t entry = clock.entry;
    clock.time += static_cast<double>(dt) * graph->state(li, clock.state).speed;
    clock.fresh = false;
    FireEvents(*graph, li, from, clock.time, fresh);
    // This must come before the layer is read again: another graph has rebuilt the layer list and
    // may have fewer layers. A disabled controller leaves its remaining layers unstepped.
    if (graph_ != graph || !isActiveAndEnabled()) break;
    const LayerClock& now = layers_[static_cast<std::size_t>(li)];
    if (now.entry != entry) continue;  // an event played a state: that is this step's change
    for (const AnimationGraph::Transition& t : graph->transitions(li)) {
      if (!Holds(t, li, now)) continue;
      for (const AnimationGraph::Condition& c : t.conditions)
        if (c.kind == ConditionKind::Triggered) usedTriggers.push_back(c.parameter);
      Enter(li, t.to, 0);
      break;
    }
  }
  // The noted indices belong to the stepped graph and would hit unrelated parameters, or none, in
  // another one.
  if (graph_ == graph)
    for (int p : usedTriggers) values_[static_cast<std::size_t>(p)].flag = false;
}

void AnimationController::FireEvents(const AnimationGraph& graph, int layer, double from, double to, bool inclusive) {
  const LayerClock& clock = layers_[static_cast<std::size_t>(layer)];
  const AnimationState& s = graph.state(layer, clock.state);
  if (s.events.empty()) return;
  // The start is left out and the end included, so an event on the border of two steps is called
  // once: one at 0.5 belongs to the step 0.4 to 0.5, not to 0.5 to 0.6. Only a fresh entry
  // includes its start.
  auto passed = [&](double at) { return (at > from || (inclusive && at >= from)) && at <= to; };
  std::vector<const AnimationEvent*> due;
  // A looping state of duration 0 is handled here as well, since the loop arithmetic below divides
  // by the duration.
  if (!s.loop || s.duration <= 0) {
    for (const AnimationEvent& e : s.events)
      if (passed(e.time)) due.push_back(&e);
  } else {
    const double d = s.duration;
    const double last = std::floor(to / d);
    // Tries each event in every loop the step touches. For a 2-second state going from 3.5 to 6.1,
    // k runs from 1 to 3: an event at 0.5 is due once, at 4.5, and one at 0 twice, at 4 and 6.
    for (double k = std::max(std::floor(from / d), last - kMaxLoopsPerStep); k <= last; ++k)
      for (const AnimationEvent& e : s.events)
        if (passed(k * d + e.time)) due.push_back(&e);
  }
  const std::uint64_t entry = clock.entry;
  for (const AnimationEvent* e : due) {
    // Checked before each call, as the previous one may have changed anything. The graph comes
    // first because the layer index is only known to fit the stepped graph.
    if (graph_.get() != &graph || !isActiveAndEnabled() || layers_[static_cast<std::size_t>(layer)].entry != entry)
      return;
    Dispatch(*e, s);
  }
}

void AnimationController::Dispatch(const AnimationEvent& e, const AnimationState& state) {
  for (Component* c : sceneObject().FindComponents<Component>()) {
    // Components without a call table are passed over, and the search ends at the first match, so
    // one event makes at most one call.
    const CallTable* table = c->calls();
    if (table && table->Find(e.operation)) {
      c->CallByName(e.operation, e.args);
      return;
    }
  }
  log().Error("No operation " + e.operation + " on " + sceneObject().name() + " for an event of animation state " +
              state.name);
}

}  // namespace brakmoor
