// Recorded runs played back: the bot's levels in both modes, over two chapters, at 30 and 60
// frames a second replay to the same end state on a scratch copy of the data folder; a changed
// input is found at its checksum and named; a replay of another version is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "brakmoor/replay_format.h"
#include "support/run_brakmoor.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

namespace fs = std::filesystem;
using test::RunBrakmoor;
using test::ShellQuote;

// Records runs of the game to a replay file, plays them back in a second process and checks that
// the two agree. Recorded makes a bot run and keeps its folder and file for the test. Slurp and
// Spit move whole files in and out of memory, so a test can decode a replay, change it, encode it
// again and play the result. What a playback found is read from its exit status and its messages.
std::string Slurp(const fs::path& p) {
  // A file that cannot be opened yields an empty string, not a failure.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary that closes before the function returns,
// so a process started next sees all the bytes.
void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Seven levels: the whole of chapter 1 and the first of chapter 2.
struct Recorded {
  test::TempDir dir;
  fs::path data, file;
  // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow. A
  // failed recording therefore shows up again in the test that uses it.
  Recorded(const std::string& mode, int fps) {
    data = dir.path() / "data";
    file = dir.path() / "run.replay";
    const auto run = RunBrakmoor("-q --headless --data " + ShellQuote(data.string()) + " --bot --bot-mode " + mode +
                                 " --bot-levels 7 --fps " + std::to_string(fps) + " --record " + ShellQuote(file.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Level2.1"), std::string::npos) << "reached chapter 2\n" << run.out;
  }
};

TEST(Replay, RecordedBotLevelsReplayToTheSameEndStateAndStayWithinTheirSize) {
  struct Case {
    const char* mode;
    int fps;
  };
  for (const Case& c : {Case{"campaign", 60}, Case{"campaign", 30}, Case{"survival", 60}, Case{"survival", 30}}) {
    SCOPED_TRACE(std::string(c.mode) + " at " + std::to_string(c.fps));
    Recorded rec(c.mode, c.fps);
    const std::string bytes = Slurp(rec.file);
    std::string error;
    const auto r = replay::Decode(bytes, &error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->end) << "the run's end is recorded";
    // Whole division: 1000 frames at 60 a second give 16 checksums, and the unfinished last second
    // has none.
    EXPECT_EQ(r->checks.size(), r->frames.size() / static_cast<std::size_t>(c.fps)) << "a checksum every second";
    // At most 50 KB a minute of play at 60 frames a second, the data folder's files aside.
    const double minutes = static_cast<double>(r->frames.size()) / c.fps / 60;
    // The header carries the data folder's files, whose size has nothing to do with the length of
    // play, so it is taken off.
    const double records = static_cast<double>(bytes.size() - replay::EncodeHeader(r->header).size());
    if (c.fps == 60) {
      EXPECT_LT(records / minutes, 50 * 1024) << records << " bytes in " << minutes << " min";
    }

    // Read before the playback, to be compared with the same file after it.
    const std::string before = Slurp(rec.data / "preferences.json");
    const auto run = RunBrakmoor("-q --replay " + ShellQuote(rec.file.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("The replay matched: " + std::to_string(r->frames.size()) + " frames"), std::string::npos) << run.out;
    EXPECT_EQ(Slurp(rec.data / "preferences.json"), before) << "the replay left the player's own folder alone";
  }
}

TEST(Replay, AChangedInputIsFoundAtTheFirstChecksumAfterItAndNamed) {
  Recorded rec("campaign", 60);
  std::string error;
  auto r = replay::Decode(Slurp(rec.file), &error);
  ASSERT_TRUE(r) << error;
  // The joystick pushed elsewhere for a frame halfway through.
  std::size_t changed = r->frames.size() / 2;
  while (changed < r->frames.size() && r->frames[changed].empty()) ++changed;
  // The search above skips frames without input, and would run off the end if none followed the
  // middle.
  ASSERT_LT(changed, r->frames.size());
  // Moves all of the frame's inputs by 200 both ways. The checksums stay as recorded, so the
  // playback must come to differ from them.
  for (replay::InputEvent& e : r->frames[changed]) e.x += 200, e.y += 200;
  const fs::path damaged = rec.dir.path() / "changed.replay";
  Spit(damaged, replay::Encode(*r));

  const auto run = RunBrakmoor("-q --replay " + ShellQuote(damaged.string()));
  EXPECT_EQ(run.status, 1) << run.err;
  std::smatch m;
  // The first group is the frame number, the second the part of the state that differs. Any of the
  // four parts will do, as the test does not fix which one the push reaches first.
  ASSERT_TRUE(std::regex_search(run.err, m, std::regex(
      "the checksum of frame ([0-9]+) differs: the (positions|health|ammunition|state hub) \\(recorded [0-9a-f]{8}, replayed [0-9a-f]{8}\\)")))
      << run.err;
  const std::size_t frame = std::stoul(m[1]);
  EXPECT_GT(frame, changed);
  // `changed` counts from 0 and checksums from 1, 60 frames apart. With a change at index 100, the
  // 101st frame, the next checksum is at 120, well within the limit of 161.
  EXPECT_LE(frame, changed + 1 + 60) << "the first checksum after the change";
}

TEST(Replay, AnotherVersionsReplayAndADamagedFileAreRefused) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data", file = dir.path() / "run.replay";
  // 90 frames with neither bot nor script, so the replay holds a run without a driver.
  ASSERT_EQ(RunBrakmoor("-q --headless --data " + ShellQuote(data.string()) + " --frames 90 --record " +
                        ShellQuote(file.string())).status, 0);
  std::string error;
  auto r = replay::Decode(Slurp(file), &error);
  ASSERT_TRUE(r) << error;
  // Kept before the header is overwritten, because the message must name both versions.
  const std::string ours = r->header.gameVersion;
  EXPECT_EQ(RunBrakmoor("-q --replay " + ShellQuote(file.string())).status, 0) << "a run without a bot or script";

  r->header.gameVersion = "0.0.9";
  // Only the version differs from the file that was just played with success, so the refusal can
  // come from nothing else.
  Spit(file, replay::Encode(*r));
  auto run = RunBrakmoor("-q --replay " + ShellQuote(file.string()));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("was recorded by version 0.0.9; this is version " + ours), std::string::npos) << run.err;

  // The argument is read in full before Spit opens the same file and empties it. Twenty bytes end
  // inside the header, where no shorter replay can be made of the rest.
  Spit(file, Slurp(file).substr(0, 20));
  run = RunBrakmoor("-q --replay " + ShellQuote(file.string()));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot be played: the file is cut short"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace brakmoor
