#pragma once
// The animation controller of one object: the values of its graph's parameters and, per
// layer, the current state and how long it has played.
//
// When it runs. The controller steps in its after-movement hook (OnLateFrame), on game
// time, so it sees every parameter that frame hooks, due calls by name and sequences set
// during the frame. One step, per layer, in layer order:
//   1. the current state's clock moves by the frame's game time x the state's speed, and
//      the events whose time that passes are called (every loop, for a looping state);
//   2. the first transition whose conditions hold (and whose exit time has been reached)
//      is taken: the target becomes the current state at once, at state time 0. At most
//      one transition per layer per step.
// Triggers used by a transition in the step are reset at its end, so every layer sees the
// same triggers; a trigger no transition uses stays set. A state entered in the step of
// frame N is what CurrentStateName reports from then on: to every frame hook of frame
// N + 1 (and to after-movement hooks that happen to run after the controller in frame N).
// Its own clock starts in the step of frame N + 1, which also calls its events at time 0.
//
// A time scale of 0 holds the controller: no clock, no events, no transitions; parameters
// may still be set. A disabled controller, or one on an inactive object, holds too and
// keeps its states.
//
// Events call by name, through the same tables as CallLater: on the first component of
// this object whose table has the operation (enabled or not), or an error line when none
// has it. An event may play a state or disable the controller: the remaining events of
// that step on that layer are then dropped, and a state an event played is not left by a
// transition before the next step. Parameters an event sets are seen by the transitions
// of the same step.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_graph.h"
#include "platform/component.h"

namespace brakmoor {

class AnimationController : public Component {
 public:
  AnimationController() = default;
  explicit AnimationController(std::shared_ptr<const AnimationGraph> graph) { SetGraph(std::move(graph)); }

  // Every parameter back to its default, every layer to its default state.
  void SetGraph(std::shared_ptr<const AnimationGraph> graph);
  const AnimationGraph* graph() const { return graph_.get(); }

  // Parameters. An unknown name, or a parameter of another kind, is an error line and
  // changes nothing (getters then read 0 / false).
  void WriteFloat(std::string_view name, float value);
  float ReadFloat(std::string_view name) const;
  void WriteBool(std::string_view name, bool value);
  bool ReadBool(std::string_view name) const;
  void Trigger(std::string_view name);
  void ClearTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // Makes a state of the layer current at once (restarting it if it is current), at
  // `normalizedTime` x its duration. False, with an error line, for an unknown state or
  // layer.
  bool Play(std::string_view state, int layer = 0, float normalizedTime = 0);

  // The current state of a layer ("" for a layer that does not exist).
  const std::string& CurrentStateName(int layer = 0) const;
  bool IsInState(int layer, std::string_view state) const;
  // Seconds of state time since the current state was entered, and that / its duration
  // (counting loops; a state of duration 0 reads 1).
  double StateTime(int layer = 0) const;
  double NormalizedTime(int layer = 0) const;

 protected:
  void OnLateFrame() override;

 private:
  struct Value {
    float number = 0;
    bool flag = false;  // a bool's value, or a trigger that is set
  };
  struct LayerClock {
    int state = 0;
    double time = 0;          // state seconds since entry
    bool fresh = true;        // not stepped since entry: events at the entry time are still due
    std::uint64_t entry = 0;  // changes with every entry, so a step can tell it was overtaken
  };

  const Value* Find(std::string_view name, ParameterKind kind) const;
  Value* Find(std::string_view name, ParameterKind kind) {
    return const_cast<Value*>(static_cast<const AnimationController*>(this)->Find(name, kind));
  }
  const LayerClock* Clock(int layer) const;
  bool Holds(const AnimationGraph::Transition& t, int layer, const LayerClock& clock) const;
  void Enter(int layer, int state, double time);
  void Step(float dt);
  void FireEvents(const AnimationGraph& graph, int layer, double from, double to, bool inclusive);
  void Dispatch(const AnimationEvent& e, const AnimationState& state);

  std::shared_ptr<const AnimationGraph> graph_;
  std::vector<Value> values_;
  std::vector<LayerClock> layers_;
  std::uint64_t entries_ = 0;
};

}  // namespace brakmoor
