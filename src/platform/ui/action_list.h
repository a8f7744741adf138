#pragma once
// A list of actions added at run time (a button's click actions, a slider's change actions).

#include <functional>
#include <utility>
#include <vector>

namespace brakmoor {

template <class... Args>
class ActionList {
 public:
  using Action = std::function<void(Args...)>;

  void Add(Action a) { actions_.push_back(std::move(a)); }
  void Clear() { actions_.clear(); }
  std::size_t size() const { return actions_.size(); }

  // Actions may change the list (or destroy the widget): run a copy.
  void Run(Args... args) const {
    const auto copy = actions_;
    for (const auto& a : copy) a(args...);
  }

 private:
  std::vector<Action> actions_;
};

}  // namespace brakmoor
