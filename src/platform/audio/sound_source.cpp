/*
 * Tracks what a source plays as start and end times on the game clock, without touching samples.
 * Play and PlayOnce create voices, OnFrame moves those whose time ran out into tails_, and
 * VisitPlaying reports the live ones and the tails to an output. Every start takes a fresh id, so
 * a restarted clip is a new sound to the output.
 */
#include "platform/audio/sound_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/scene_object.h"
#include "platform/time.h"

namespace brakmoor {
namespace {
constexpr double kForever = std::numeric_limits<double>::infinity();
// How long an ended sound stays visible to an output: more than any frame is long.
constexpr double kTailSeconds = 0.5;
}

std::uint64_t SoundSource::NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

double SoundSource::Now() const { return time().time; }

bool SoundSource::CanPlay() const {
  return enabled() && sceneObject().activeInScene() && !sceneObject().destroying();
}

void SoundSource::Record(const AudioClip& c, bool oneShot, bool looping, float vol) {
  history_.push_back({c.name, Now(), oneShot, looping, vol});
  if (history_.size() > kHistoryLength) history_.pop_front();
}

void SoundSource::Play() {
  // The old main sound and its tail go first, so Play silences them even when there is no clip or
  // the source cannot play. Tails of one-shots stay.
  main_.reset();
  std::erase_if(tails_, [](const Voice& v) { return v.isMain; });
  if (!clip || !CanPlay()) return;
  const double now = Now();
  main_ = Voice{clip, now, loop ? kForever : now + clip.length, NextId(), 1, true};
  Record(clip, false, loop, volume);
}

void SoundSource::PlayOnce(const AudioClip& oneShot, float volumeScale) {
  if (!oneShot || !CanPlay()) return;
  const double now = Now();
  // The voice stores only the scale, so later changes of `volume` reach a running one-shot; the
  // history keeps the product at the start.
  oneShots_.push_back({oneShot, now, now + oneShot.length, NextId(), volumeScale});
  Record(oneShot, true, false, volume * volumeScale);
}

void SoundSource::Stop() {
  main_.reset();
  oneShots_.clear();
  tails_.clear();
}

void SoundSource::VisitPlaying(const std::function<void(const Playing&)>& visit) const {
  const double now = Now();
  if (main_ && now < main_->end) visit({main_->id, &main_->clip, main_->end == kForever, volume});
  for (const Voice& v : oneShots_)
    if (now < v.end) visit({v.id, &v.clip, false, volume * v.volumeScale});
  for (const Voice& v : tails_) visit({v.id, &v.clip, false, volume * v.volumeScale});
}

bool SoundSource::isPlaying() const {
  const double now = Now();
  if (main_ && now < main_->end) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [now](const Voice& v) { return now < v.end; });
}

double SoundSource::playbackTime() const {
  if (!main_ || Now() >= main_->end) return 0;
  const double elapsed = Now() - main_->start;
  const double length = main_->clip.length;
  // Started at 10 with length 4, a loop at time 17 is fmod(7, 4) = 3 seconds in. A zero length
  // gives 0 rather than NaN.
  return length > 0 ? std::fmod(elapsed, length) : 0;
}

void SoundSource::OnEnabled() {
  if (playOnEnable) Play();
}

void SoundSource::OnDisabled() { Stop(); }

// Follows `loop` as it changes and lets finished sounds go.
void SoundSource::OnFrame() {
  const double now = Now();
  if (main_) {
    Voice& v = *main_;
    const double length = v.clip.length;
    if (loop && now < v.end) {
      v.end = kForever;
    } else if (!loop && v.end == kForever) {
      // The end is rounded up to a whole number of loops: start 10, length 4, now 17 gives
      // ceil(7/4) = 2 loops and an end at 18.
      v.end = length > 0 ? v.start + std::ceil((now - v.start) / length) * length : now;
    }
    if (now >= v.end) {
      tails_.push_back(v);
      main_.reset();
    }
  }
  std::erase_if(tails_, [now](const Voice& v) { return now >= v.end + kTailSeconds; });
  for (const Voice& v : oneShots_)
    if (now >= v.end) tails_.push_back(v);
  // Ended one-shots were copied into tails_ just above, so they can be erased here without losing
  // their last samples.
  std::erase_if(oneShots_, [now](const Voice& v) { return now >= v.end; });
}

}  // namespace brakmoor
