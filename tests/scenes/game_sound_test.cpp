// The game's sound as a player hears it, measured from the WAV file a run mixes to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/arena_fixture.h"
#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "platform/audio/audio_playback.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_source.h"
#include "scenes/clip_sounds.h"
#include "scenes/enemy_templates.h"
#include "support/wav.h"

namespace brakmoor {
namespace {

// Mixes every frame of a device to a WAV file; frame k's sound is frames [k*n, (k+1)*n).
struct Recorder {
  // EXPECT is used because the fatal ASSERT macros cannot return from a constructor. Prepare comes
  // before any frame is mixed.
  explicit Recorder(test::TestDevice& t) : t(t) {
    std::string error;
    auto wav = WavFileOutput::Create(dir.path() / "run.wav", &error);
    EXPECT_TRUE(wav) << error;
    playback = std::make_unique<AudioPlayback>(*t.device, std::move(wav), &GameClipSamples);
    playback->Prepare();
  }
  // The game frame runs first, so a sound it starts is mixed into the same frame's stretch of the
  // file. Returns the index of the frame just mixed, which can be passed to Rms.
  int Frame() {
    t.Frames(1);
    playback->MixFrame();
    return frames++;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // The level of frames [from, to).
  double Rms(int from, int to) const {
    const test::Wav wav = test::ReadWav(dir.path() / "run.wav");
    EXPECT_EQ(wav.sampleRate, kSampleRate);
    EXPECT_EQ(wav.frames(), static_cast<std::size_t>(frames) * kPerFrame);
    return wav.Rms(static_cast<std::size_t>(from) * kPerFrame, static_cast<std::size_t>(to) * kPerFrame);
  }
  static constexpr std::size_t kPerFrame = kSampleRate / 60;

  test::TestDevice& t;
  // Declared before the playback, so it is destroyed after it and the WAV output is gone before
  // its directory is.
  test::TempDir dir;
  std::unique_ptr<AudioPlayback> playback;
  int frames = 0;
};

TEST(GameSound, EveryClipTheScenesNameIsMadeAudibleAndTheShotsDiffer) {
  test::TestDevice t(test::GameCatalog());
  t.device->Boot();
  t.Frames(1);
  // The library is read after a boot and one frame, so it holds the clips that the start-up has
  // asked for by then.
  const auto& clips = t.device->Subsystem<ClipLibrary>().clips();
  ASSERT_GT(clips.size(), 40u) << "the menu's and combat's clips";
  std::vector<std::vector<float>> shots;
  for (const AudioClip& c : clips) {
    SCOPED_TRACE(c.name);
    const auto pcm = GameClipSamples(c);
    ASSERT_TRUE(pcm);
    float peak = 0;
    for (float x : pcm->samples) peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    // The name alone decides: clips with "Music" in it must repeat, others must not. Only the
    // others are held to their stated length, cut down to whole samples.
    const bool music = c.name.find("Music") != std::string::npos;
    EXPECT_EQ(pcm->repeats, music);
    if (!music) {
      EXPECT_EQ(pcm->samples.size(), static_cast<std::size_t>(c.length * kSampleRate));
    }
    if (c.name.starts_with("RifleState") || c.name.ends_with("Sfx")) shots.push_back(pcm->samples);
  }
  ASSERT_GE(shots.size(), 8u);
  for (std::size_t a = 0; a < shots.size(); ++a)
    for (std::size_t b = a + 1; b < shots.size(); ++b) EXPECT_NE(shots[a], shots[b]) << a << " " << b;
}

TEST(GameSound, AShotRaisesTheLevelAtItsFrame) {
  test::ArenaDevice a;
  Recorder rec(a.t);
  rec.Frames(10);
  const double before = rec.Rms(0, 10);
  SoundSource& voice = a.Get<SoundSource>();
  a.Press("FireButton");
  int shot = -1;
  for (int i = 0; i < 30 && shot < 0; ++i) {
    // Clearing before each frame means that a non-empty history can only come from the frame just
    // run, which pins the shot to its frame. The search gives up after 30 frames and leaves -1.
    voice.ClearHistory();
    const int f = rec.Frame();
    if (!voice.history().empty()) shot = f;
  }
  a.Release("FireButton");
  // Frames 0 to 9 were recorded before the press, so a shot cannot come earlier than 10. This also
  // keeps `shot - 1` a valid index below.
  ASSERT_GE(shot, 10) << "the rifle fired";
  EXPECT_LT(before, 0.001);
  EXPECT_LT(rec.Rms(shot - 1, shot), 0.001) << "silent up to the shot's frame";
  EXPECT_GT(rec.Rms(shot, shot + 1), 0.05);
}

TEST(GameSound, HitsAndDeathsSoundOnTheBodyStruck) {
  test::ArenaDevice a;
  SceneObject* enemy = a.world().Spawn(kEnemyTemplates[0], a.player->transform().position() + Vector3{0, 0, 8});
  ASSERT_TRUE(enemy);
  a.Frames(2);
  // Returns the one-shot clips played since the last call and empties the history, so each check
  // sees only what came after the one before. The two bare calls below discard sounds from
  // spawning.
  auto sounds = [](SceneObject& o) {
    std::vector<std::string> clips;
    for (const PlayedSound& p : o.FindComponent<SoundSource>()->history())
      if (p.oneShot) clips.push_back(p.clip);
    o.FindComponent<SoundSource>()->ClearHistory();
    return clips;
  };
  sounds(*enemy);
  sounds(*a.player);
  EnemyHealth& foe = *enemy->FindComponent<EnemyHealth>();
  foe.Health = 50;
  foe.TakeDamage(20, "non-headshot");
  EXPECT_EQ(sounds(*enemy), std::vector<std::string>{"EnemyHit"});
  // Two plain losses of 20 from 50 would leave 10, yet this blow is expected to kill, so a
  // headshot has to cost more than the amount passed. A fatal blow plays the death clip alone,
  // without the hit clip.
  foe.TakeDamage(20, "headshot");
  foe.TakeDamage(20, "headshot");  // already dead: nothing more
  EXPECT_EQ(sounds(*enemy), std::vector<std::string>{"EnemyDeath"});

  PlayerHealth& self = a.Get<PlayerHealth>();
  self.TakeDamage(60);
  self.TakeDamage(60);
  self.TakeDamage(60);
  EXPECT_EQ(sounds(*a.player), (std::vector<std::string>{"PlayerHit", "PlayerDeath"}));
}

TEST(GameSound, AnExplosionFarAwayIsQuieterThanANearOne) {
  const float distances[] = {3, 15, 60};
  std::vector<double> levels;
  for (float d : distances) {
    // A fresh arena and recording for each distance, so no blast rings on into the next
    // measurement. Frames 0 and 1 come before the blast and are left out of the level.
    test::ArenaDevice a;
    Recorder rec(a.t);
    rec.Frames(2);
    const Vector3 at = a.player->transform().position() + a.player->transform().forward() * d;
    a.world().Spawn(kPlayerGrenadeBlastTemplate, at);
    rec.Frames(30);
    levels.push_back(rec.Rms(2, 32));
  }
  EXPECT_GT(levels[0], 0.05);
  EXPECT_GT(levels[0], 2 * levels[1]);
  EXPECT_GT(levels[1], 2 * levels[2]);
}

TEST(GameSound, EffectsAtTheSlidersMinimumAreSilentWhileTheMusicPlaysOn) {
  test::ArenaDevice a;
  // The level's music, routed as the level scenes route it.
  auto& music = a.world().CreateObject("BackgroundMusic").Attach<SoundSource>();
  music.mixerGroup = "Music";
  music.loop = true;
  music.clip = a.t.device->Subsystem<ClipLibrary>().Get("GamePlayBacgroundMusic");
  music.Play();
  Recorder rec(a.t);
  Mixer& mixer = a.t.device->Subsystem<Mixer>();
  // Half a second of holding fire, from frame `from` on.
  auto fire = [&] {
    const int from = rec.frames;
    a.Press("FireButton");
    rec.Frames(30);
    a.Release("FireButton");
    rec.Frames(30);  // the rifle's sound dies away
    return rec.Rms(from, from + 30);
  };
  rec.Frames(30);
  const double musicAlone = rec.Rms(0, 30);
  const double withShots = fire();
  mixer.WriteFloat("SFXVol", -80);
  const double silenced = fire();
  EXPECT_GT(musicAlone, 0.05) << "the music plays";
  EXPECT_GT(withShots, 1.5 * musicAlone);
  // The music is not equally loud in every stretch, and this window is a different part of it from
  // frames 0 to 30, so the levels may differ by a quarter.
  EXPECT_NEAR(silenced, musicAlone, 0.25 * musicAlone);
}

}  // namespace
}  // namespace brakmoor
