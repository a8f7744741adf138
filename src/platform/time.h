#pragma once
// Frame time. Game time is scaled by `timeScale` (0 freezes it); unscaled time is not.

#include <chrono>
#include <cstdint>

namespace brakmoor {

struct Time {
  double time = 0;            // game time since the device booted, seconds
  double unscaledTime = 0;
  float deltaTime = 0;        // game time of the current frame
  float realDeltaTime = 0;
  float timeScale = 1;
  std::int64_t frameCount = 0;

  void Advance(float unscaledDt) {
    realDeltaTime = unscaledDt;
    deltaTime = unscaledDt * (timeScale > 0 ? timeScale : 0);
    time += deltaTime;
    unscaledTime += unscaledDt;
    ++frameCount;
  }
};

// Seconds of the machine's steady clock. Waits for a network, which keeps the wall clock's
// time however fast or slow the frames go (a fixed step in a headless run), are timed by it.
inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace brakmoor
