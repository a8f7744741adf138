// A person's run in the window, as it starts: its random numbers come from the system, so two
// phones draw different default-room names; --seed still fixes them.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace brakmoor
