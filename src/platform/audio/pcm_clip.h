#pragma once
// The samples of a clip as an output plays them: mono, 32-bit float, at kSampleRate.

#include <vector>

namespace brakmoor {

inline constexpr int kSampleRate = 44100;

struct PcmClip {
  std::vector<float> samples;
  // A pattern that repeats for as long as the clip plays (a music track shorter than its
  // clip); otherwise the clip ends with its samples.
  bool repeats = false;
};

}  // namespace brakmoor
