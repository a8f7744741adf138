#pragma once
// Where mixed sound goes: interleaved stereo float samples at kSampleRate, a frame's worth
// at a time. The null output drops them (headless runs); a WAV file and the sound device of
// the machine are the others.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace brakmoor {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Write(std::span<const float> stereo) = 0;
};

class NullAudioOutput final : public AudioOutput {
 public:
  void Write(std::span<const float>) override {}
};

// A 16-bit stereo WAV file. The header's sizes are written again after every write, so a
// run stopped at any point leaves a playable file.
class WavFileOutput final : public AudioOutput {
 public:
  // Null (and `error` set) when the file cannot be made.
  static std::unique_ptr<WavFileOutput> Create(const std::filesystem::path& path, std::string* error);
  ~WavFileOutput() override;
  WavFileOutput(const WavFileOutput&) = delete;
  WavFileOutput& operator=(const WavFileOutput&) = delete;

  void Write(std::span<const float> stereo) override;
  bool failed() const { return failed_; }

 private:
  explicit WavFileOutput(std::FILE* file) : file_(file) {}
  void WriteHeader();

  std::FILE* file_;
  unsigned long long dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace brakmoor
