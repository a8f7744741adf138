#include "platform/audio/sdl_audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/audio/pcm_clip.h"

namespace brakmoor {
namespace {
constexpr Uint32 kMaxQueuedBytes = kSampleRate / 8 * 2 * sizeof(float);  // 125 ms

// The ALSA library writes its complaints (no card, no default device, ...) straight to standard
// error, a line each, even in a quiet run. Its handler is replaced by one that keeps the last
// complaint, which the caller's single log line then carries. SDL loads the library by name at
// run time, so it is reached the same way here (and nothing happens where it is missing).
std::mutex alsaMutex;
std::string alsaLast;

extern "C" void KeepAlsaComplaint(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                                  const char* fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::lock_guard lock(alsaMutex);
  alsaLast = text;
}

void QuietenAlsa() {
  static const bool done = [] {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept loaded: SDL uses it after us
    if (!lib) return false;
    auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(&KeepAlsaComplaint);
    return set != nullptr;
  }();
  (void)done;
}

std::string LastAlsaComplaint() {
  std::lock_guard lock(alsaMutex);
  return alsaLast;
}

// SDL's reason, with what ALSA said last where it said anything.
std::string Reason() {
  std::string why = SDL_GetError();
  if (const std::string alsa = LastAlsaComplaint(); !alsa.empty()) why += (why.empty() ? "" : "; ") + ("the ALSA library said: " + alsa);
  return why;
}
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
  QuietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = Reason();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    if (error) *error = Reason();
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
