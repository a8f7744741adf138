#pragma once
// The game's sounds, made in code: every clip name the scenes put in the clip library has a
// recipe here (shots and explosions are noise bursts with envelopes, footsteps filtered steps
// by ground, the interface tones, the music a looping track per mode). The samples of a name
// are made once per process and shared.

#include <memory>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/pcm_clip.h"

namespace brakmoor {

// Null for a name without a recipe.
std::shared_ptr<const PcmClip> GameClipSamples(const AudioClip& clip);

}  // namespace brakmoor
