/*
 * Keeps the clips in a list searched from the front; Add replaces in place, so names stay unique
 * and the order holds.
 */
#include "platform/audio/audio_clip.h"

#include "platform/device.h"
#include "platform/log.h"

namespace brakmoor {

ClipLibrary::ClipLibrary(Device& device) : log_(&device.log()) {}

void ClipLibrary::Add(AudioClip clip) {
  for (AudioClip& c : clips_)
    if (c.name == clip.name) {
      c = std::move(clip);
      return;
    }
  clips_.push_back(std::move(clip));
}

// The pointer refers into the list, so a later Add may invalidate it; Get returns a copy instead.
const AudioClip* ClipLibrary::Find(std::string_view name) const {
  for (const AudioClip& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

AudioClip ClipLibrary::Get(std::string_view name) const {
  if (const AudioClip* c = Find(name)) return *c;
  log_->Error("No sound clip " + std::string(name));
  return {};
}

}  // namespace brakmoor
