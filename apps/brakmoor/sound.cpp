/*
 * Picks one destination for a run's sound, with a WAV file taking precedence over the speakers,
 * and hands ownership of it to the returned playback.
 */
#include "sound.h"

#include "platform/audio/sdl_audio_output.h"
#include "platform/log.h"
#include "scenes/clip_sounds.h"

namespace brakmoor::cli {

std::unique_ptr<AudioPlayback> StartSound(Device& device, const std::string& wavFile, bool speakers, std::string* error) {
  std::unique_ptr<AudioOutput> output;
  if (!wavFile.empty()) {
    auto wav = WavFileOutput::Create(wavFile, error);
    if (!wav) return nullptr;
    output = std::move(wav);
  } else if (speakers) {
    // This reason is only logged, leaving `error` for a WAV file that could not be made.
    std::string why;
    auto device_output = SdlAudioOutput::Open(&why);
    if (!device_output) {
      device.log().Info("No audio device (" + why + "); the game runs silent");
      return nullptr;
    }
    output = std::move(device_output);
  } else {
    return nullptr;
  }
  return std::make_unique<AudioPlayback>(device, std::move(output), &GameClipSamples);
}

}  // namespace brakmoor::cli
