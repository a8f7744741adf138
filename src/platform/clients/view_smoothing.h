#pragma once
// Smoothing on the receiving side of a view stream: the values of each update are kept with
// the time they arrived, and what is shown is drawn a little behind the newest, between the
// two updates around that moment. Past the newest (an update late or lost) the last motion
// goes on for a short while and then holds. An update older than one kept is dropped.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace brakmoor {

class ViewSmoothing {
 public:
  // `delay`: how far behind the newest update the shown values are (about two send
  // intervals); `extrapolateFor`: how long the last motion is carried on after the newest.
  explicit ViewSmoothing(double delay = 0.1, double extrapolateFor = 0.25)
      : delay_(delay), extrapolateFor_(extrapolateFor) {}

  // An update that arrived at `time`; false (and nothing kept) when it is older than one kept.
  bool Push(double time, std::vector<float> values) {
    if (!states_.empty() && time <= states_.back().time) return false;
    states_.push_back({time, std::move(values)});
    while (states_.size() > 8) states_.pop_front();
    return true;
  }

  // The values to show at `now`; empty before the first update.
  std::vector<float> Sample(double now) const {
    if (states_.empty()) return {};
    const double t = now - delay_;
    if (states_.size() == 1 || t <= states_.front().time) return states_.front().values;
    for (std::size_t i = 1; i < states_.size(); ++i)
      if (t <= states_[i].time) return Mix(states_[i - 1], states_[i], t);
    const State& a = states_[states_.size() - 2];
    const State& b = states_.back();
    return Mix(a, b, std::min(t, b.time + extrapolateFor_));
  }

  bool empty() const { return states_.empty(); }

 private:
  struct State {
    double time;
    std::vector<float> values;
  };
  static std::vector<float> Mix(const State& a, const State& b, double t) {
    const double span = b.time - a.time;
    const float k = span > 0 ? static_cast<float>((t - a.time) / span) : 1.0f;
    std::vector<float> out(b.values);
    for (std::size_t i = 0; i < out.size() && i < a.values.size(); ++i) out[i] = a.values[i] + (b.values[i] - a.values[i]) * k;
    return out;
  }

  double delay_;
  double extrapolateFor_;
  std::deque<State> states_;
};

}  // namespace brakmoor
