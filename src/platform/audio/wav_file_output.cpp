/*
 * Streams interleaved stereo floats into a WAV file as 16-bit integer PCM, keeping the file
 * playable throughout rather than only once it is closed. Create opens the file and writes a
 * header for zero data bytes. Each Write then appends its samples, adds them to dataBytes_ and
 * rewrites the header at the front with the new sizes. The first I/O error sets failed_, after
 * which Write does nothing.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/pcm_clip.h"

namespace brakmoor {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
// The RIFF size field holds 36 plus the data size in 32 bits, so the data must stay 36 bytes below
// the 32-bit maximum or that sum would wrap.
constexpr unsigned long long kMaxDataBytes = 0xFFFFFFFFull - 36;  // what the format's sizes can say

// Stores the low byte first, as WAV requires, whatever the byte order of the host: 0x8001 becomes
// 01 80.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::unique_ptr<WavFileOutput> WavFileOutput::Create(const std::filesystem::path& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  // From here the object owns the handle, so the early return below also closes it through the
  // destructor.
  std::unique_ptr<WavFileOutput> out(new WavFileOutput(f));
  out->WriteHeader();
  if (out->failed_) {
    if (error) *error = "cannot write the header";
    return nullptr;
  }
  return out;
}

WavFileOutput::~WavFileOutput() {
  if (file_) std::fclose(file_);
}

// Rebuilds all 44 bytes from dataBytes_, so that count must be up to date before the call.
void WavFileOutput::WriteHeader() {
  std::uint8_t h[44];
  const auto data = static_cast<std::uint32_t>(dataBytes_);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // integer PCM
  Put16(h + 22, kChannels);
  Put32(h + 24, kSampleRate);
  Put32(h + 28, kSampleRate * kChannels * kBytesPerSample);
  Put16(h + 32, kChannels * kBytesPerSample);
  Put16(h + 34, 8 * kBytesPerSample);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, sizeof h, 1, file_) != 1) failed_ = true;
  // Go back to the end, because the next Write appends at the current position and would otherwise
  // overwrite samples from byte 44 on.
  if (std::fseek(file_, 0, SEEK_END) != 0) failed_ = true;
}

void WavFileOutput::Write(std::span<const float> stereo) {
  if (failed_ || stereo.empty()) return;
  // A block that does not fit is dropped whole and failed_ stays false, so a later, smaller block
  // may still be written.
  if (dataBytes_ + stereo.size() * kBytesPerSample > kMaxDataBytes) return;  // the file is full
  std::vector<std::uint8_t> bytes(stereo.size() * kBytesPerSample);
  for (std::size_t i = 0; i < stereo.size(); ++i) {
    const float s = std::clamp(stereo[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends symmetric: 1.0 gives 32767, -1.0 gives -32767 and 0.5
    // rounds to 16384. Going through int16_t keeps the two's complement bits of negative samples.
    Put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
  }
  if (std::fwrite(bytes.data(), bytes.size(), 1, file_) != 1) {
    failed_ = true;
    return;
  }
  // Counted only after a complete write, so the header never claims samples that failed to reach
  // the stream.
  dataBytes_ += bytes.size();
  WriteHeader();
  std::fflush(file_);
}

}  // namespace brakmoor
