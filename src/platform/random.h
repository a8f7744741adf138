#pragma once
// Seeded uniform random numbers, one generator per device so runs repeat exactly.

#include <cstdint>
#include <random>

#include "platform/math.h"

namespace brakmoor {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }

  // A float in [min, max] (either order).
  float Range(float min, float max);
  // An integer in [min, max) ; min when the range is empty.
  int Range(int min, int maxExclusive);
  // 64 random bits (a seed for a generator of its own).
  std::uint64_t Bits() { return engine_(); }
  // A float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }
  // A point inside the sphere of radius 1.
  Vector3 InUnitBall();

 private:
  std::mt19937_64 engine_;
};

}  // namespace brakmoor
