// The game's command line as a player types it: values that cannot be meant are refused
// before anything runs, and paths the system refuses are reported, never thrown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_brakmoor.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

namespace fs = std::filesystem;
using test::RunBrakmoor;
using test::ShellQuote;

TEST(PlayCommand, ValuesThatCannotBeMeantAreUsageErrorsFoundBeforeTheGameStarts) {
  struct Case {
    const char* options;  // after --data DATA
    const char* message;
  };
  const Case cases[] = {
      {"--seconds nan", "--seconds: 'nan' is not a decimal number"},
      {"--seconds 0x10", "--seconds: '0x10' is not a decimal number"},
      {"--seconds -1", "--seconds: '-1' is not a decimal number"},
      {"--frames 0x10", "--frames: '0x10' is not a whole number"},
      {"--seed -1", "--seed: '-1' is not a whole number"},
      {"--seed 18446744073709551616", "--seed: '18446744073709551616' is too large"},
      {"--bot --report REPORT", "--report: no folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    std::string options = c.options;
    if (const auto at = options.find("REPORT"); at != std::string::npos)
      options.replace(at, 6, ShellQuote((dir.path() / "missing" / "report.json").string()));
    const auto run = RunBrakmoor("-q --data " + ShellQuote(data.string()) + " " + options);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(data)) << "the game started";
  }
}

TEST(PlayCommand, AnEmptyDataFolderIsAUsageErrorForEveryCommand) {
  for (const char* command : {"", "save check", "backend players"}) {
    SCOPED_TRACE(command);
    const auto run = RunBrakmoor(std::string(command) + " -q --data ''");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--data: the value is empty"), std::string::npos) << run.err;
  }
}

TEST(PlayCommand, ADataFolderPathTheSystemRefusesIsReportedForEveryCommand) {
  test::TempDir dir;
  const std::string tooLong = (dir.path() / std::string(5000, 'a')).string();
  for (const char* command : {"-q --frames 1", "save check", "backend players"}) {
    SCOPED_TRACE(command);
    const auto run = RunBrakmoor(std::string(command) + " --data " + ShellQuote(tooLong));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot use the data folder"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File name too long"), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 400u) << "the path is shown shortened";
  }
}

TEST(PlayCommand, AScriptThatIsNotTextIsRefusedWithoutShowingItsBytes) {
  test::TempDir dir;
  const fs::path script = dir.path() / "binary.script";
  std::ofstream(script, std::ios::binary) << std::string("tap \x1b[2J\xff\xfe", 10) << std::string(1, '\0') << "\n";
  const auto run = RunBrakmoor("-q --data " + ShellQuote((dir.path() / "data").string()) + " --script " +
                               ShellQuote(script.string()));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("binary.script: not a text file (byte 4 is not text)"), std::string::npos) << run.err;
  for (char c : run.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c) << " shown";
}

}  // namespace
}  // namespace brakmoor
