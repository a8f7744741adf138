#pragma once
// The game's sound for one run: mixed to a WAV file (--audio-out), played on the machine's
// sound device (a windowed run), or nothing at all (headless).

#include <memory>
#include <string>

#include "platform/audio/audio_playback.h"
#include "platform/device.h"

namespace brakmoor::cli {

// Null when the run makes no sound, or (with `error` set) when the WAV file cannot be made.
// Without a sound device the run goes on silent with one log line.
std::unique_ptr<AudioPlayback> StartSound(Device& device, const std::string& wavFile, bool speakers, std::string* error);

}  // namespace brakmoor::cli
