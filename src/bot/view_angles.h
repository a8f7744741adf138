#pragma once
// The angles a pilot aims by: the bearing and the elevation of a direction (degrees, Y up,
// forward +Z, a bearing growing to the right), and a difference of bearings brought into
// [-180, 180) so that a turn goes the short way round.

#include <cmath>

#include "platform/math.h"

namespace brakmoor::bot {

inline constexpr float kRadToDeg = 57.2957795f;

inline float WrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

inline float YawOf(Vector3 d) { return std::atan2(d.x, d.z) * kRadToDeg; }

inline float ElevationOf(Vector3 d) { return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg; }

}  // namespace brakmoor::bot
