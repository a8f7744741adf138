#pragma once
// Frame time. Game time is scaled by `timeScale` (0 freezes it); unscaled time is not.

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

}  // namespace brakmoor
