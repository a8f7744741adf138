#pragma once
// The description of an animation controller: its named parameters and, per layer, the
// states, their timed events and the transitions between them. A graph is made once (by a
// template builder) and shared, read-only, by every controller that plays it.
//
// Headless there is nothing to pose, so a state is only a name, a length and a clock; a
// transition switches states at once, with no blending.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/call_table.h"

namespace brakmoor {

enum class ParameterKind { Float, Bool, Trigger };

struct AnimationParameter {
  std::string name{};
  ParameterKind kind = ParameterKind::Float;
  float defaultFloat = 0;
  bool defaultBool = false;

  static AnimationParameter Float(std::string name, float value = 0) {
    return {std::move(name), ParameterKind::Float, value, false};
  }
  static AnimationParameter Bool(std::string name, bool value = false) {
    return {std::move(name), ParameterKind::Bool, 0, value};
  }
  static AnimationParameter Trigger(std::string name) { return {std::move(name), ParameterKind::Trigger, 0, false}; }
};

// At `time` seconds into its state (state time, so a state's speed moves it too), the
// controller calls `operation` by name on the first component of its object that has it.
struct AnimationEvent {
  float time = 0;
  std::string operation{};
  CallArgs args{};
};

struct AnimationState {
  std::string name{};
  float duration = 1;  // seconds at speed 1; 0 is allowed (a state that is over at once)
  bool loop = false;
  float speed = 1;  // state seconds per second of game time
  std::vector<AnimationEvent> events{};
};

enum class ConditionKind { Greater, Less, IsTrue, IsFalse, Triggered };

struct AnimationCondition {
  std::string parameter{};
  ConditionKind kind = ConditionKind::Triggered;
  float threshold = 0;

  static AnimationCondition Greater(std::string p, float v) { return {std::move(p), ConditionKind::Greater, v}; }
  static AnimationCondition Less(std::string p, float v) { return {std::move(p), ConditionKind::Less, v}; }
  static AnimationCondition IsTrue(std::string p) { return {std::move(p), ConditionKind::IsTrue, 0}; }
  static AnimationCondition IsFalse(std::string p) { return {std::move(p), ConditionKind::IsFalse, 0}; }
  static AnimationCondition Triggered(std::string p) { return {std::move(p), ConditionKind::Triggered, 0}; }
};

// The source of a transition that applies whatever state the layer is in.
inline constexpr std::string_view kAnyState = "Any State";

struct AnimationTransition {
  std::string from{};  // a state of the layer, or kAnyState
  std::string to{};
  std::vector<AnimationCondition> conditions{};  // all must hold
  // When set, the transition waits until the source state's normalized time (state time /
  // duration, counting loops: 2.5 is half-way through the third loop) has reached it.
  std::optional<float> exitTime{};
  // From kAnyState only: whether the transition may restart the state the layer is in.
  bool toSelf = false;
};

struct AnimationLayer {
  std::string name{};
  std::string defaultState{};  // empty: the first state
  std::vector<AnimationState> states{};
  std::vector<AnimationTransition> transitions{};  // tried in this order, kAnyState ones first
};

struct AnimationGraphDesc {
  std::vector<AnimationParameter> parameters{};
  std::vector<AnimationLayer> layers{};
};

class AnimationGraph {
 public:
  // Checks a description and resolves its names. A graph is written by a builder, so a
  // fault in one is a programming error: std::invalid_argument says which name is wrong.
  static std::shared_ptr<const AnimationGraph> Make(AnimationGraphDesc desc);

  // The resolved form the controller runs on: names replaced by indices.
  struct Condition {
    int parameter;
    ConditionKind kind;
    float threshold;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    std::optional<float> exitTime;
    bool toSelf;
  };

  const std::vector<AnimationParameter>& parameters() const { return desc_.parameters; }
  int FindParameter(std::string_view name) const;  // -1 when there is none

  int layerCount() const { return static_cast<int>(desc_.layers.size()); }
  const AnimationLayer& layer(int i) const { return desc_.layers[static_cast<std::size_t>(i)]; }
  const AnimationState& state(int layer, int state) const {
    return this->layer(layer).states[static_cast<std::size_t>(state)];
  }
  int FindState(int layer, std::string_view name) const;  // -1 when there is none
  int defaultState(int layer) const { return defaults_[static_cast<std::size_t>(layer)]; }
  // Any-state transitions first, then those of particular states, each group in its order.
  const std::vector<Transition>& transitions(int layer) const { return transitions_[static_cast<std::size_t>(layer)]; }

 private:
  AnimationGraph() = default;

  AnimationGraphDesc desc_;  // events sorted by time within each state
  std::vector<int> defaults_;
  std::vector<std::vector<Transition>> transitions_;
};

}  // namespace brakmoor
