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

#include <cstddef>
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

  void Play();
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;
  // Seconds into the main sound (into its current loop while looping); 0 when silent.
  double playbackTime() const;

  // The latest sounds started, oldest first (the last kHistoryLength of them).
  static constexpr std::size_t kHistoryLength = 256;
  const std::deque<PlayedSound>& history() const { return history_; }
  void ClearHistory() { history_.clear(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  struct Voice {
    AudioClip clip;
    double start;
    double end;  // infinity while looping
  };
  bool CanPlay() const;
  double Now() const;
  void Record(const AudioClip& c, bool oneShot, bool looping, float vol);

  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  std::deque<PlayedSound> history_;
};

}  // namespace brakmoor
