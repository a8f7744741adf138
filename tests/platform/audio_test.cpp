// Sound sources, the clip library and the mixer, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_source.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct SoundFixture : ::testing::Test {
  // A frame is 0.25 s of game time. The clip lengths below are whole numbers of frames (2, 4 and
  // 3), and these values are exact in binary, so times can be compared without a tolerance.
  test::TestDevice t{Catalog{}, 0.25f};
  SoundSource& source = t.world().CreateObject("player").Attach<SoundSource>();
  ClipLibrary& clips = t.device->Subsystem<ClipLibrary>();

  SoundFixture() {
    clips.Add({"ClipOut", 0.5f});
    clips.Add({"RifleState2Main", 1.0f});
    clips.Add({"KnifeSfx", 0.75f});
  }

  // Lists the started sounds in the order of the history, with " once" marking those from
  // PlayOnce.
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    for (const PlayedSound& p : source.history()) out.push_back(p.clip + (p.oneShot ? " once" : ""));
    return out;
  }
};

TEST_F(SoundFixture, AClipPlaysForItsLengthOfGameTimeOrUntilStoppedWhileLooping) {
  source.clip = clips.Get("RifleState2Main");
  source.Play();
  t.Frames(3);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_DOUBLE_EQ(source.playbackTime(), 0.75);
  // The fourth frame reaches 4 x 0.25 = 1.0 s, the clip's whole length, and that already counts as
  // ended.
  t.Frames(1);
  EXPECT_FALSE(source.isPlaying());

  source.loop = true;
  source.Play();
  // Ten seconds, ten times the clip's length, so only looping can keep it playing.
  t.Frames(40);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundFixture, ClearingLoopLetsTheCurrentLoopFinish) {
  source.clip = clips.Get("RifleState2Main");
  source.loop = true;
  source.Play();
  t.Frames(6);  // 1.5 s: half-way through the second loop
  // The sound now ends at the next whole multiple of its length, 2.0 s: it still plays at 1.75 s
  // and is over one frame later.
  source.loop = false;
  t.Frames(1);
  EXPECT_TRUE(source.isPlaying());
  t.Frames(1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundFixture, PlayCutsTheSoundBeforeItAndOneShotsPlayBeside) {
  source.clip = clips.Get("RifleState2Main");
  source.Play();
  t.Frames(1);
  source.clip = clips.Get("ClipOut");
  source.Play();  // cut: only ClipOut's 0.5 s remain
  source.PlayOnce(clips.Get("KnifeSfx"));
  // PlayOnce leaves the source's own clip as it was.
  EXPECT_EQ(source.clip.name, "ClipOut");
  // Both sounds start at 0.25 s. ClipOut ends at 0.75 s and the one-shot at 1.0 s, so after these
  // two frames the one-shot alone keeps isPlaying true.
  t.Frames(2);
  EXPECT_TRUE(source.isPlaying());  // the one-shot's 0.75 s
  t.Frames(1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(Played(), (std::vector<std::string>{"RifleState2Main", "ClipOut", "KnifeSfx once"}));
  EXPECT_DOUBLE_EQ(source.history()[1].time, 0.25);

  source.PlayOnce(clips.Get("KnifeSfx"));
  source.Stop();  // stops one-shots too
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundFixture, ASilentSourceNeitherPlaysNorStarts) {
  source.clip = clips.Get("ClipOut");
  source.loop = true;
  source.Play();
  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
  // On a disabled source both ways of starting do nothing, and neither call enters the history
  // checked at the end.
  source.Play();
  source.PlayOnce(clips.Get("KnifeSfx"));
  EXPECT_FALSE(source.isPlaying());

  source.SetEnabled(true);
  source.Play();
  source.sceneObject().SetActive(false);
  EXPECT_FALSE(source.isPlaying());

  // With playOnEnable set, activating the object starts the clip without a call to Play.
  source.playOnEnable = true;
  source.sceneObject().SetActive(true);
  EXPECT_TRUE(source.isPlaying());

  source.clip = {};
  source.Play();  // no clip: the old sound stops, nothing new starts
  EXPECT_FALSE(source.isPlaying());
  // The three starts are the first Play, the Play after enabling, and the one made by activating
  // the object.
  EXPECT_EQ(Played(), (std::vector<std::string>{"ClipOut", "ClipOut", "ClipOut"}));
}

TEST_F(SoundFixture, StoppedGameTimeHoldsASound) {
  source.clip = clips.Get("ClipOut");
  source.Play();
  t.device->time().timeScale = 0;
  // Ten frames would be 2.5 s, far past the clip's 0.5 s, but at a time scale of 0 none of it
  // counts. The clip then still needs its full two frames.
  t.Frames(10);
  EXPECT_TRUE(source.isPlaying());
  t.device->time().timeScale = 1;
  t.Frames(2);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundFixture, TheLibraryNamesItsClips) {
  EXPECT_EQ(clips.Get("KnifeSfx"), (AudioClip{"KnifeSfx", 0.75f}));
  // Adding a name again replaces the clip held under it.
  clips.Add({"KnifeSfx", 0.5f});
  EXPECT_EQ(clips.Find("KnifeSfx")->length, 0.5f);
  // An unknown name yields an invalid clip and a log line.
  EXPECT_FALSE(clips.Get("Nothing").valid());
  EXPECT_TRUE(t.log().Contains("No sound clip Nothing"));
}

TEST(MixerTest, ExposesTheThreeVolumes) {
  test::TestDevice t;
  Mixer& mixer = t.device->Subsystem<Mixer>();
  struct Case {
    const char* name;
    float value;
    bool accepted;
  };
  // Names must match in case as well, and a value that is not a number is refused even for a known
  // name.
  const Case cases[] = {
      {"MasterVol", -20, true}, {"MusicVol", -30, true}, {"SFXVol", -70, true},
      {"musicvol", -10, false}, {"Volume", -10, false},  {"SFXVol", std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(mixer.WriteFloat(c.name, c.value), c.accepted) << c.name;

  // Starts at a value that was not written above, so the reads must really fill it in. A failed
  // read leaves it alone.
  float v = 1;
  EXPECT_TRUE(mixer.ReadFloat("MusicVol", &v));
  EXPECT_EQ(v, -30);
  EXPECT_TRUE(mixer.ReadFloat("SFXVol", &v));
  EXPECT_EQ(v, -70);  // the refused value left it
  EXPECT_FALSE(mixer.ReadFloat("Volume", &v));
  EXPECT_EQ(v, -70);
  EXPECT_TRUE(t.log().Contains("No mixer parameter Volume"));

  EXPECT_EQ(mixer.GroupDecibels(""), -20);
  EXPECT_EQ(mixer.GroupDecibels("Master"), -20);
  // A group's level is the lower of its own and the master's, not their sum: -30 under a master of
  // -20 stays -30, not -50.
  EXPECT_EQ(mixer.GroupDecibels("Music"), -30);
  EXPECT_EQ(mixer.GroupDecibels("SFX"), -70);
  mixer.WriteFloat("MasterVol", -60);  // the master caps the groups
  EXPECT_EQ(mixer.GroupDecibels("Music"), -60);
  EXPECT_EQ(mixer.GroupDecibels("SFX"), -70);
  // An unknown group gives no value, which differs from a level of 0.
  EXPECT_FALSE(mixer.GroupDecibels("Voice"));

  test::TestDevice other;  // every device has a mixer of its own
  float o = 1;
  EXPECT_TRUE(other.device->Subsystem<Mixer>().ReadFloat("MasterVol", &o));
  EXPECT_EQ(o, 0);
}

}  // namespace
}  // namespace brakmoor
