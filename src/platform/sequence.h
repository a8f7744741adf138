#pragma once
// Timed sequences: coroutines advanced once per frame by the world, after the frame hooks.
//
//   Sequence Countdown(Label& label) {
//     for (int i = 3; i > 0; --i) { label.text = std::to_string(i); co_await WaitSeconds(1); }
//   }
//   StartSequence(Countdown(label));
//
// A sequence runs at once up to its first wait. It belongs to a component and stops when
// that component is destroyed, when its object is deactivated, or when it is stopped.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace brakmoor {

// What a suspended sequence waits for.
struct Wait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Until };
  Kind kind = Kind::NextFrame;
  double seconds = 0;             // GameSeconds / RealSeconds: how long, from the moment of the wait
  std::function<bool()> until;    // Until: resume on the first sequence step where it holds
};

inline Wait NextFrame() { return {}; }
inline Wait WaitSeconds(double s) { return {Wait::Kind::GameSeconds, s, {}}; }
inline Wait WaitRealSeconds(double s) { return {Wait::Kind::RealSeconds, s, {}}; }
inline Wait WaitUntil(std::function<bool()> f) { return {Wait::Kind::Until, 0, std::move(f)}; }

class Sequence {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    std::suspend_always await_transform(Wait w) {
      wait = std::move(w);
      return {};
    }
  };

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Release();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Release(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  // Runs until the next wait or the end. Returns false once finished.
  bool Resume() {
    if (done()) return false;
    h_.resume();
    return !h_.done();
  }
  const Wait& wait() const { return h_.promise().wait; }
  std::exception_ptr error() const { return h_ ? h_.promise().error : nullptr; }

 private:
  explicit Sequence(std::coroutine_handle<promise_type> h) : h_(h) {}
  void Release() {
    if (h_) h_.destroy();
    h_ = {};
  }
  std::coroutine_handle<promise_type> h_;
};

// Identifies a started sequence, for stopping it.
struct SequenceId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const SequenceId&) const = default;
};

}  // namespace brakmoor
