#pragma once
// Reads back the 16-bit stereo WAV files the game writes, and measures their level.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace brakmoor::test {

struct Wav {
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // interleaved left, right

  std::size_t frames() const { return samples.size() / 2; }
  // The root mean square of both channels over frames [from, to), 0..1.
  double Rms(std::size_t from, std::size_t to, int channel = -1) const {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t f = from; f < std::min(to, frames()); ++f)
      for (int c = 0; c < 2; ++c)
        if (channel < 0 || channel == c) {
          const double x = samples[2 * f + static_cast<std::size_t>(c)] / 32768.0;
          sum += x * x;
          ++n;
        }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
  }
};

// Fails the test unless the file is a complete 16-bit stereo PCM WAV file.
inline Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
  Wav w;
  auto u32 = [&](std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24; };
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(b.data() + 36, "data", 4) != 0) {
    ADD_FAILURE() << path << " is not a WAV file";
    return w;
  }
  EXPECT_EQ(u32(4), b.size() - 8) << "RIFF size";
  EXPECT_EQ(u32(40), b.size() - 44) << "data size";
  EXPECT_EQ(u16(20), 1) << "integer PCM";
  EXPECT_EQ(u16(22), 2) << "stereo";
  EXPECT_EQ(u16(34), 16) << "16-bit";
  w.sampleRate = static_cast<int>(u32(24));
  w.samples.resize((b.size() - 44) / 2);
  std::memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
  return w;
}

}  // namespace brakmoor::test
