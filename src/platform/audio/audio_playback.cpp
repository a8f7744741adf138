/*
 * Turns the state of the sound sources into blocks of stereo samples. Mix sizes the block, finds
 * the listener, then visits the playing sounds of the enabled sources and adds them into buffer_
 * through GainsOf and MixVoice, before one clipped write. Voices keyed by sound id carry the
 * cursor and gains from block to block. GainsOf reads the listener fields, so they must be set
 * first.
 */
#include "platform/audio/audio_playback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/audio_listener.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/log.h"

namespace brakmoor {

float DecibelsToGain(float decibels) {
  // The negated test also turns NaN into silence. Levels are capped at 20 dB, a gain of 10; -40 dB
  // gives 0.01.
  if (!(decibels > -80.0f)) return 0;
  return std::pow(10.0f, std::min(decibels, 20.0f) / 20.0f);
}

AudioPlayback::AudioPlayback(Device& device, std::unique_ptr<AudioOutput> output, SampleMaker samples)
    : device_(&device), output_(std::move(output)), maker_(std::move(samples)) {}

const PcmClip* AudioPlayback::Samples(const AudioClip& clip) {
  auto it = samples_.find(clip.name);
  if (it == samples_.end()) {
    // A null result is stored too, so a clip without samples is logged once and not asked for
    // again.
    it = samples_.emplace(clip.name, maker_ ? maker_(clip) : nullptr).first;
    if (!it->second) device_->log().Error("No sound for the clip " + clip.name);
  }
  return it->second.get();
}

void AudioPlayback::Prepare() {
  for (const AudioClip& c : device_->Subsystem<ClipLibrary>().clips()) Samples(c);
}

void AudioPlayback::MixFrame() { Mix(device_->time().realDeltaTime); }

AudioPlayback::Gains AudioPlayback::GainsOf(const SoundSource& source, float volume) const {
  const Mixer& mixer = device_->Subsystem<Mixer>();
  const auto group = mixer.GroupDecibels(source.mixerGroup);
  // A group name the mixer does not know falls back to the master level.
  float gain = DecibelsToGain(group ? *group : mixer.GroupDecibels("").value_or(0)) * std::clamp(volume, 0.0f, 1.0f);
  float pan = 0;  // -1 left .. 1 right
  const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
  if (blend > 0 && hasListener_) {
    const Vector3 offset = source.sceneObject().transform().position() - listenerPosition_;
    const float distance = offset.magnitude();
    const float near = std::max(source.minDistance, 0.01f);
    // Because far is at least near, the fade below divides only when distance lies strictly
    // between them, never by zero. With near 2 and far 10, a distance of 6 gives 2/6 times 0.5,
    // about 0.17.
    const float far = std::max(source.maxDistance, near);
    // An inverse fall past the near distance, faded out to nothing towards the far one.
    float attenuation = distance <= near ? 1.0f : near / distance;
    if (distance >= far) attenuation = 0;
    else if (distance > near) attenuation *= 1.0f - (distance - near) / (far - near);
    // A partial blend keeps part of the sound at any distance: blend 0.5 past the far distance
    // still leaves half the gain.
    gain *= 1.0f - blend + blend * attenuation;
    if (distance > 1e-4f) pan = blend * std::clamp(Dot(offset, listenerRight_) / distance, -1.0f, 1.0f);
  }
  // Equal power: a sound in the middle is as loud as one to a side.
  const float angle = (pan + 1) * std::numbers::pi_v<float> / 4;
  // The factor of root 2 makes the middle, at 45 degrees, come out as 1 on both sides; full right
  // gives 0 and about 1.41.
  return {gain * std::cos(angle) * std::numbers::sqrt2_v<float>, gain * std::sin(angle) * std::numbers::sqrt2_v<float>};
}

void AudioPlayback::MixVoice(Voice& v, bool loop, Gains target, std::size_t frames) {
  const std::vector<float>& s = v.pcm->samples;
  if (s.empty()) return;
  const bool wraps = loop || v.pcm->repeats;
  // A new sound starts at its gain; a playing one ramps to its new gain over the block.
  const float l0 = v.started ? v.left : target.left, r0 = v.started ? v.right : target.right;
  const float dl = (target.left - l0) / static_cast<float>(frames), dr = (target.right - r0) / static_cast<float>(frames);
  float* out = buffer_.data();
  std::size_t cursor = v.cursor;
  for (std::size_t i = 0; i < frames; ++i) {
    if (cursor >= s.size()) {
      // The cursor stays at the end, so further visits to a finished sound add nothing.
      if (!wraps) break;
      cursor = 0;
    }
    const float x = s[cursor++];
    const float fi = static_cast<float>(i);
    out[2 * i] += x * (l0 + dl * fi);
    out[2 * i + 1] += x * (r0 + dr * fi);
  }
  v.cursor = cursor;
  v.left = target.left;
  v.right = target.right;
  v.started = true;
}

void AudioPlayback::Mix(double seconds) {
  if (!(seconds > 0)) return;
  // Only whole frames can be made, so the remainder is carried over: at 1/144 s a block needs
  // 306.25 frames, and about every fourth one gets 307.
  const double want = seconds * kSampleRate + carry_;
  const auto frames = static_cast<std::size_t>(want);
  carry_ = want - static_cast<double>(frames);
  if (frames == 0) return;
  buffer_.assign(2 * frames, 0.0f);
  ++block_;

  World& world = device_->world();
  hasListener_ = false;
  for (AudioListener* l : world.FindAllInWorld<AudioListener>())
    if (l->enabled()) {
      hasListener_ = true;
      listenerPosition_ = l->sceneObject().transform().position();
      listenerRight_ = l->sceneObject().transform().right();
      break;
    }

  DeviceScope scope(*device_);  // sources read the device's clock
  for (SoundSource* source : world.FindAllInWorld<SoundSource>()) {
    if (!source->enabled()) continue;
    source->VisitPlaying([&](const SoundSource::Playing& p) {
      const PcmClip* pcm = Samples(*p.clip);
      if (!pcm) return;
      auto [it, added] = voices_.try_emplace(p.id);
      Voice& v = it->second;
      // Samples has just filled this entry, so at() finds it; the voice shares ownership of the
      // data.
      if (added) v.pcm = samples_.at(p.clip->name);
      v.frame = block_;
      MixVoice(v, p.loop, GainsOf(*source, p.volume), frames);
    });
  }
  // A sound that was not visited in this block has stopped, been cut or run out, so its voice
  // goes. This has to follow the visits, which stamp the voices.
  std::erase_if(voices_, [this](const auto& kv) { return kv.second.frame != block_; });
  for (float& x : buffer_) x = std::clamp(x, -1.0f, 1.0f);
  output_->Write(buffer_);
}

}  // namespace brakmoor
