#pragma once
// A sound source on an object: a clip it plays (once or looping) and one-shot sounds on
// top. Headless, nothing is heard, but the source keeps what it plays and for how long,
// on game time, and a history of what it started (tests and bots read it); a window
// plays the same state.
//
// The main sound: Play() starts `clip` from its beginning and cuts the sound it played
// before. It plays for the clip's length, or until Stop() while `loop` is set; `loop` is
// read as it plays, so clearing it lets the current loop finish. One-shots play beside it,
// each for its length, and are not cut by Play(). isPlaying() is true while the main
// sound or a one-shot is playing. A disabled source, or one whose object is inactive, is
// silent: disabling stops it and it does not start.
//
// An audio output (a device's speakers or a file) reads what plays now through
// VisitPlaying(). A source with `spatialBlend` 1 is heard from where it stands: its level
// falls with the distance from the listener past `minDistance` (to nothing at
// `maxDistance`) and it is panned by its direction; 0 plays it as is (music, interface).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"

namespace brakmoor {

struct PlayedSound {
  std::string clip;
  double time = 0;  // game time it started
  bool oneShot = false;
  bool loop = false;
  float volume = 1;
};

class SoundSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  float volume = 1;  // 0..1, on top of its mixer group
  bool playOnEnable = false;
  std::string mixerGroup;  // "Music" or "SFX" (see Mixer); empty: the master only
  float spatialBlend = 0;  // 0: heard as is; 1: placed in the world around the listener
  float minDistance = 2;   // full level up to this distance
  float maxDistance = 120; // silent from here on

  void Play();
  void PlayOnce(const AudioClip& oneShot, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;
  // Seconds into the main sound (into its current loop while looping); 0 when silent.
  double playbackTime() const;

  // A sound playing now: `id` is unique in the process for one start of one sound, so an
  // output can follow it from frame to frame. A sound whose game time ran out (not one
  // stopped or cut) is still visited for a moment after, so an output that mixes a frame
  // after the frame's time plays it to its last sample.
  struct Playing {
    std::uint64_t id;
    const AudioClip* clip;
    bool loop;
    float volume;  // the source's volume times the one-shot's scale
  };
  void VisitPlaying(const std::function<void(const Playing&)>& visit) const;

  // The latest sounds started, oldest first (the last kHistoryLength of them).
  static constexpr std::size_t kHistoryLength = 256;
  const std::deque<PlayedSound>& history() const { return history_; }
  void ClearHistory() { history_.clear(); }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  struct Voice {
    AudioClip clip;
    double start;
    double end;  // infinity while looping
    std::uint64_t id;
    float volumeScale = 1;
    bool isMain = false;
  };
  static std::uint64_t NextId();
  bool CanPlay() const;
  double Now() const;
  void Record(const AudioClip& c, bool oneShot, bool looping, float vol);

  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  std::vector<Voice> tails_;  // ended by their length in the last moments
  std::deque<PlayedSound> history_;
};

}  // namespace brakmoor
