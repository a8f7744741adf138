// A person's run in the window, as it starts: its random numbers come from the system, so two
// phones draw different default-room names; --seed still fixes them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "apps/brakmoor/replay_format.h"
#include "platform/files.h"

#include "support/run_brakmoor.h"
#include "support/test_device.h"
#include "window/gl_window.h"

namespace brakmoor {
namespace {

std::string SeedOf(const std::string& options) {
  test::TempDir dir;
  const auto run = test::RunBrakmoor("--vsync off --window 320x240 --frames 2 --data " +
                                     test::ShellQuote((dir.path() / "data").string()) + " " + options);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string marker = "Random seed ";
  const std::size_t at = run.err.find(marker);
  if (at == std::string::npos) return "<no seed line in: " + run.err.substr(0, 400) + ">";
  return run.err.substr(at + marker.size(), run.err.find('\n', at) - at - marker.size());
}

TEST(PersonRun, IsSeededFromTheSystemUnlessASeedIsGiven) {
  BRAKMOOR_NEED_WINDOW();
  const std::string first = SeedOf(""), second = SeedOf("");
  EXPECT_NE(first, second);
  EXPECT_NE(first, "1");
  EXPECT_EQ(SeedOf("--seed 7"), "7");
}

// A person's play keeps the wall clock's frame steps; its recording holds each one, and the
// headless replay steps by them to the same state.
TEST(PersonRun, ARecordedPlayReplaysHeadlessWithItsOwnFrameSteps) {
  BRAKMOOR_NEED_WINDOW();
  test::TempDir dir;
  const std::string file = (dir.path() / "play.replay").string();
  const auto run = test::RunBrakmoor("-q --vsync off --window 320x240 --frames 240 --data " +
                                     test::ShellQuote((dir.path() / "data").string()) + " --record " + test::ShellQuote(file));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto bytes = ReadWholeFile(file, 1u << 24);
  ASSERT_TRUE(bytes);
  std::string error;
  const auto r = replay::Decode(std::string(bytes->begin(), bytes->end()), &error);
  ASSERT_TRUE(r) << error;
  EXPECT_TRUE(r->header.wallClock);
  ASSERT_EQ(r->steps.size(), 240u);
  EXPECT_NE(std::set<std::uint32_t>(r->steps.begin(), r->steps.end()).size(), 1u) << "measured, not fixed";
  const auto replayed = test::RunBrakmoor("-q --replay " + test::ShellQuote(file));
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_NE(replayed.out.find("The replay matched: 240 frames"), std::string::npos) << replayed.out;
}

}  // namespace
}  // namespace brakmoor
