/*
 * Turns an animation description into a checked, read-only graph whose transitions refer to states
 * and parameters by index. Make takes the description over, resolves its names with the two Find
 * methods and throws std::invalid_argument at the first mistake, so a caller gets a complete graph
 * or none. Parameters are checked before layers, and a layer's states before its transitions,
 * because each later part looks up names in the earlier ones.
 */
#include "platform/animation/animation_graph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brakmoor {
namespace {

[[noreturn]] void Fault(const std::string& what) { throw std::invalid_argument("animation graph: " + what); }

// The controller reads a parameter's number or flag by the condition's kind alone, so a mismatch
// has to be caught here.
bool FitsKind(ConditionKind c, ParameterKind p) {
  switch (c) {
    case ConditionKind::Greater:
    case ConditionKind::Less:
      return p == ParameterKind::Float;
    case ConditionKind::IsTrue:
    case ConditionKind::IsFalse:
      return p == ParameterKind::Bool;
    case ConditionKind::Triggered:
      return p == ParameterKind::Trigger;
  }
  return false;
}

// The finite check also rejects NaN and infinity, which would upset the event sorting and the
// clocks.
bool NonNegative(float v) { return std::isfinite(v) && v >= 0; }

}  // namespace

std::shared_ptr<const AnimationGraph> AnimationGraph::Make(AnimationGraphDesc desc) {
  std::shared_ptr<AnimationGraph> g(new AnimationGraph());
  // Moved in first, because the Find methods used by the checks search the graph's own copy.
  g->desc_ = std::move(desc);
  auto& d = g->desc_;

  for (std::size_t i = 0; i < d.parameters.size(); ++i) {
    const std::string& name = d.parameters[i].name;
    if (name.empty()) Fault("a parameter has no name");
    // The search returns the first match, so a repeated name gives itself away: declared at 0 and
    // 2, it yields 0 when i is 2. States are checked the same way.
    if (g->FindParameter(name) != static_cast<int>(i)) Fault("parameter " + name + " is declared twice");
  }
  if (d.layers.empty()) Fault("no layers");

  for (int li = 0; li < g->layerCount(); ++li) {
    AnimationLayer& layer = d.layers[static_cast<std::size_t>(li)];
    const std::string where = "layer " + (layer.name.empty() ? std::to_string(li) : layer.name) + ": ";
    if (layer.states.empty()) Fault(where + "no states");
    for (std::size_t si = 0; si < layer.states.size(); ++si) {
      AnimationState& s = layer.states[si];
      if (s.name.empty() || s.name == kAnyState) Fault(where + "a state needs a name of its own");
      if (g->FindState(li, s.name) != static_cast<int>(si)) Fault(where + "state " + s.name + " is declared twice");
      if (!NonNegative(s.duration)) Fault(where + "state " + s.name + " has a bad duration");
      if (!NonNegative(s.speed)) Fault(where + "state " + s.name + " has a bad speed");
      for (const AnimationEvent& e : s.events) {
        if (e.operation.empty()) Fault(where + "an event of state " + s.name + " names no operation");
        if (!NonNegative(e.time) || e.time > s.duration)
          Fault(where + "event " + e.operation + " lies outside state " + s.name);
      }
      // Events are called in list order, so they are sorted by time; the stable sort keeps those
      // at the same time in their declared order.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }

    // An empty name picks the first state, which exists because a layer without states was refused
    // above.
    int def = layer.defaultState.empty() ? 0 : g->FindState(li, layer.defaultState);
    if (def < 0) Fault(where + "no default state " + layer.defaultState);
    g->defaults_.push_back(def);

    std::vector<Transition> anyState, fromState;
    for (const AnimationTransition& t : layer.transitions) {
      const std::string arrow = where + "transition " + t.from + " -> " + t.to + ": ";
      Transition r{-1, g->FindState(li, t.to), {}, t.exitTime, t.toSelf};
      // A failed search also gives -1, the mark for any state, so without this fault a misspelled
      // source would match every state.
      if (t.from != kAnyState && (r.from = g->FindState(li, t.from)) < 0) Fault(arrow + "no such source state");
      if (r.to < 0) Fault(arrow + "no such target state");
      if (t.exitTime && !NonNegative(*t.exitTime)) Fault(arrow + "bad exit time");
      // Without either it would be taken in every step.
      if (t.conditions.empty() && !t.exitTime) Fault(arrow + "needs a condition or an exit time");
      for (const AnimationCondition& c : t.conditions) {
        const int p = g->FindParameter(c.parameter);
        if (p < 0) Fault(arrow + "no parameter " + c.parameter);
        if (!FitsKind(c.kind, d.parameters[static_cast<std::size_t>(p)].kind))
          Fault(arrow + "parameter " + c.parameter + " is of another kind");
        r.conditions.push_back({p, c.kind, c.threshold});
      }
      (r.from < 0 ? anyState : fromState).push_back(std::move(r));
    }
    // The controller takes the first transition that holds, so those from any state win over those
    // from a named state, whatever their declared order. Within each group that order is kept.
    anyState.insert(anyState.end(), std::make_move_iterator(fromState.begin()),
                    std::make_move_iterator(fromState.end()));
    g->transitions_.push_back(std::move(anyState));
  }
  return g;
}

int AnimationGraph::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < desc_.parameters.size(); ++i)
    if (desc_.parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimationGraph::FindState(int layer, std::string_view name) const {
  // A bad layer gives the same -1 as an unknown name, which lets Play pass its caller's layer on
  // unchecked.
  if (layer < 0 || layer >= layerCount()) return -1;
  const auto& states = this->layer(layer).states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace brakmoor
