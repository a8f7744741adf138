#pragma once
// The machine's sound device through SDL. Each frame's sound is queued behind what is still
// playing; a queue longer than a few frames (a stall) drops the newest sound rather than let
// the sound fall behind the picture.

#include <memory>
#include <string>

#include "platform/audio/audio_output.h"

namespace brakmoor {

class SdlAudioOutput final : public AudioOutput {
 public:
  // Null, with the reason in `error`, when there is no sound device to open.
  static std::unique_ptr<SdlAudioOutput> Open(std::string* error);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  void Write(std::span<const float> stereo) override;

 private:
  explicit SdlAudioOutput(unsigned device) : device_(device) {}
  unsigned device_;
};

}  // namespace brakmoor
