// Playing sound sources through an output: levels by mixer group and distance, the pan,
// sounds followed from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_playback.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_source.h"
#include "platform/scene_object.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Keeps what was mixed.
struct Capture final : AudioOutput {
  std::vector<float>* into;
  explicit Capture(std::vector<float>* v) : into(v) {}
  void Write(std::span<const float> s) override { into->insert(into->end(), s.begin(), s.end()); }
};

// A steady tone for every clip but "Missing".
std::shared_ptr<const PcmClip> Tone(const AudioClip& clip) {
  if (clip.name == "Missing") return nullptr;
  auto pcm = std::make_shared<PcmClip>();
  pcm->samples.resize(static_cast<std::size_t>(clip.length * kSampleRate));
  for (std::size_t i = 0; i < pcm->samples.size(); ++i) pcm->samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  return pcm;
}

struct PlaybackFixture : ::testing::Test {
  test::TestDevice t{Catalog{}, 0.1f};
  std::vector<float> mixed;
  AudioPlayback playback{*t.device, std::make_unique<Capture>(&mixed), &Tone};

  PlaybackFixture() {
    t.device->Subsystem<ClipLibrary>().Add({"Shot", 1.0f});
    SceneObject& ear = t.world().CreateObject("Ear");
    ear.Attach<AudioListener>();  // at the origin, facing +Z: +X is to its right
  }
  SoundSource& Source(Vector3 at, const char* group, float blend) {
    SceneObject& o = t.world().CreateObject("Source");
    o.transform().SetPosition(at);
    auto& s = o.Attach<SoundSource>();
    s.mixerGroup = group;
    s.spatialBlend = blend;
    s.clip = t.device->Subsystem<ClipLibrary>().Get("Shot");
    return s;
  }
  // Runs a frame and returns the level of each channel over it.
  std::pair<double, double> Frame() {
    mixed.clear();
    t.Frames(1);
    playback.MixFrame();
    double l = 0, r = 0;
    for (std::size_t i = 0; i + 1 < mixed.size(); i += 2) {
      l += mixed[i] * mixed[i];
      r += mixed[i + 1] * mixed[i + 1];
    }
    const double n = static_cast<double>(mixed.size() / 2);
    return {std::sqrt(l / n), std::sqrt(r / n)};
  }
};

TEST_F(PlaybackFixture, AFrameMakesItsLengthOfSoundAndASilentWorldIsSilent) {
  const auto [l, r] = Frame();
  EXPECT_EQ(mixed.size(), 2u * kSampleRate / 10);
  EXPECT_EQ(l + r, 0);
}

TEST_F(PlaybackFixture, LevelFallsWithDistanceAndThePanFollowsTheDirection) {
  struct Case {
    Vector3 at;
    double left, right;  // expected levels, to 10 %
  };
  const double full = 0.5 / std::sqrt(2.0);  // the tone's level in the middle
  const Case cases[] = {
      {{0, 0, 1}, full, full},             // within the near distance: as is
      {{0, 0, 20}, full / 10 * 0.84, full / 10 * 0.84},  // 2/20, faded towards the far distance
      {{0, 0, 200}, 0, 0},                 // past the far distance
      {{10, 0, 0}, 0, full / 5 * 0.93 * std::sqrt(2.0)},  // to the right: only the right channel
      {{-10, 0, 0}, full / 5 * 0.93 * std::sqrt(2.0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    SoundSource& s = Source(c.at, "SFX", 1);
    s.minDistance = 2;
    s.maxDistance = 120;
    s.Play();
    Frame();  // the first frame starts the sound; the next is all sound
    const auto [l, r] = Frame();
    EXPECT_NEAR(l, c.left, 0.1 * full);
    EXPECT_NEAR(r, c.right, 0.1 * full);
    s.sceneObject().SetActive(false);
  }
}

TEST_F(PlaybackFixture, GroupsPlayAtTheirMixerLevelAndTheMinimumIsSilence) {
  SoundSource& music = Source({0, 0, 50}, "Music", 0);  // not placed: distance does nothing
  SoundSource& effect = Source({0, 0, 1}, "SFX", 1);
  music.loop = effect.loop = true;
  music.Play();
  effect.Play();
  Mixer& mixer = t.device->Subsystem<Mixer>();
  // A change of level is ramped over one frame; the frame after it is at the new level.
  auto settled = [&] {
    Frame();
    return Frame().first;
  };
  const double both = settled();
  mixer.WriteFloat("SFXVol", -80);
  const double musicOnly = settled();
  EXPECT_NEAR(musicOnly, both / 2, 0.05 * both) << "the same tone twice in phase, then once";
  mixer.WriteFloat("MusicVol", -20);
  EXPECT_NEAR(settled(), musicOnly / 10, 0.02 * musicOnly);
  mixer.WriteFloat("MasterVol", -80);
  EXPECT_EQ(settled(), 0);
}

TEST_F(PlaybackFixture, ASoundPlaysOnAcrossFramesAndEndsWithItsSamples) {
  t.device->Subsystem<ClipLibrary>().Add({"Short", 0.15f});
  SoundSource& s = Source({0, 0, 0}, "", 0);
  s.PlayOnce(t.device->Subsystem<ClipLibrary>().Get("Short"));
  // The frame that started it, then the second frame half full: the sound went on where it
  // was, not from its start again.
  EXPECT_GT(Frame().first, 0.3);
  const std::size_t frame = mixed.size() / 2;
  Frame();
  const std::size_t heard = static_cast<std::size_t>(0.05 * kSampleRate);
  EXPECT_NE(mixed[2 * (heard - 10)], 0);
  for (std::size_t i = heard + 1; i < frame; ++i) ASSERT_EQ(mixed[2 * i], 0) << i;
  EXPECT_FLOAT_EQ(mixed[2 * 100], 0.5f * std::sin((frame + 100) * 0.05f) * std::cos(std::numbers::pi_v<float> / 4) *
                                      std::numbers::sqrt2_v<float>);
  EXPECT_EQ(Frame().first, 0) << "an ended sound does not start again";
}

TEST_F(PlaybackFixture, AClipWithoutSamplesIsOneLogLineAndSilence) {
  t.device->Subsystem<ClipLibrary>().Add({"Missing", 1});
  SoundSource& s = Source({0, 0, 0}, "", 0);
  s.clip = t.device->Subsystem<ClipLibrary>().Get("Missing");
  s.Play();
  Frame();
  s.Play();
  EXPECT_EQ(Frame().first, 0);
  EXPECT_EQ(t.log().Count("No sound for the clip Missing"), 1u);
}

}  // namespace
}  // namespace brakmoor
