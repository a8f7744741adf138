#pragma once
// Small building blocks for sounds made in code: a seeded noise source, one-pole filters,
// envelopes and oscillators, all at kSampleRate. Samples are mono floats in -1..1.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/audio/pcm_clip.h"

namespace brakmoor::synth {

inline constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

inline std::size_t Samples(float seconds) { return static_cast<std::size_t>(std::max(seconds, 0.0f) * kSampleRate); }
inline float Seconds(std::size_t i) { return static_cast<float>(i) / kSampleRate; }

// White noise in -1..1, the same for the same seed.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  float operator()() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// One-pole low pass; the high pass is the input minus it.
class LowPass {
 public:
  explicit LowPass(float cutoffHz) { SetCutoff(cutoffHz); }
  void SetCutoff(float hz) { a_ = 1.0f - std::exp(-kTwoPi * hz / kSampleRate); }
  float operator()(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1, y_ = 0;
};

class HighPass {
 public:
  explicit HighPass(float cutoffHz) : low_(cutoffHz) {}
  float operator()(float x) { return x - low_(x); }

 private:
  LowPass low_;
};

// A linear attack, then an exponential decay with time constant `decay` seconds.
inline float Percussive(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Soft edges at both ends of a held sound of `length` seconds.
inline float Held(float t, float length, float edge) {
  const float in = std::min(1.0f, t / edge), out = std::min(1.0f, std::max(0.0f, length - t) / edge);
  return std::min(in, out);
}

inline float Sine(float phase) { return std::sin(kTwoPi * phase); }
// A triangle wave, softer than a square and brighter than a sine.
inline float Triangle(float phase) {
  const float f = phase - std::floor(phase);
  return 4 * std::abs(f - 0.5f) - 1;
}

// Scales the loudest sample to `peak`.
inline void Normalize(std::vector<float>& s, float peak) {
  float m = 0;
  for (float x : s) m = std::max(m, std::abs(x));
  if (m > 0)
    for (float& x : s) x *= peak / m;
}

// Hz of a note counted in semitones from A4 (440 Hz).
inline float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

}  // namespace brakmoor::synth
