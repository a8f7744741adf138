#pragma once
// Plays a device's sound sources through an audio output. After each frame, Mix() makes
// that frame's length of sound: every source's playing sounds (followed from frame to frame
// by their ids), at the level of the source's mixer group ("MasterVol", "MusicVol",
// "SFXVol", in decibels), placed in the world around the listener for sources that ask for
// it, summed and clipped to -1..1. A clip's samples come from the sample maker the app gives
// (the game synthesises its clips); each clip is made once, when the library first names it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/pcm_clip.h"
#include "platform/math.h"

namespace brakmoor {

class Device;
class SoundSource;

class AudioPlayback {
 public:
  using SampleMaker = std::function<std::shared_ptr<const PcmClip>(const AudioClip&)>;

  AudioPlayback(Device& device, std::unique_ptr<AudioOutput> output, SampleMaker samples);

  // Makes `seconds` of sound and writes it to the output.
  void Mix(double seconds);
  // One frame: the frame's unscaled time.
  void MixFrame();
  // Makes the samples of every clip the device's library names that has none yet (done by
  // Mix() too; call it at start-up so no frame waits on it).
  void Prepare();

  AudioOutput& output() { return *output_; }
  std::size_t voiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    std::shared_ptr<const PcmClip> pcm;
    std::size_t cursor = 0;
    float left = 0, right = 0;  // the gains of the last block, ramped from in the next
    bool started = false;
    std::uint64_t frame = 0;    // the last block it was heard in
  };
  struct Gains {
    float left, right;
  };
  const PcmClip* Samples(const AudioClip& clip);
  Gains GainsOf(const SoundSource& source, float volume) const;
  void MixVoice(Voice& v, bool loop, Gains target, std::size_t frames);

  Device* device_;
  std::unique_ptr<AudioOutput> output_;
  SampleMaker maker_;
  std::unordered_map<std::string, std::shared_ptr<const PcmClip>> samples_;
  std::unordered_map<std::uint64_t, Voice> voices_;
  std::vector<float> buffer_;
  double carry_ = 0;  // fractions of a sample not yet made
  std::uint64_t block_ = 0;
  // The listener of the current block.
  bool hasListener_ = false;
  Vector3 listenerPosition_, listenerRight_;
};

// Decibels to a linear gain; -80 dB and below is silence.
float DecibelsToGain(float decibels);

}  // namespace brakmoor
