/*
 * Turns one engine's output into bounded floats, integers and points; as the draws share that
 * engine, adding or reordering calls changes later results.
 */
#include "platform/random.h"

#include <utility>

namespace brakmoor {

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // 24 random bits give every float step in [0, 1] the same weight.
  const float u = static_cast<float>(engine_() >> 40) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * u;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(engine_);
}

Vector3 Random::InUnitBall() {
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    // Rejecting the cube's corners keeps the points uniform, at a varying number of draws.
    if (p.squaredMagnitude() <= 1.0f) return p;
  }
}

}  // namespace brakmoor
