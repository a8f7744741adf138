/*
 * Opens the default SDL playback device and feeds it by queueing; each object holds one reference
 * to the audio subsystem, released in the destructor.
 */
#include "platform/audio/sdl_audio_output.h"

#include <SDL.h>

#include "platform/audio/pcm_clip.h"

namespace brakmoor {
namespace {
// 5512 frames of 8 bytes make 44096 bytes.
constexpr Uint32 kMaxQueuedBytes = kSampleRate / 8 * 2 * sizeof(float);  // 125 ms
}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  // Without a callback SDL plays what is queued; with no allowed changes it converts to the
  // hardware's format itself.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(id, 0);
  return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(id));
}

SdlAudioOutput::~SdlAudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Write(std::span<const float> stereo) {
  // The test covers the backlog before this block, so the queue can pass the limit by one block.
  if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedBytes) return;
  SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size_bytes()));
}

}  // namespace brakmoor
