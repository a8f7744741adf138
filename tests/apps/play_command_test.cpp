// The game's command line as a player types it: values that cannot be meant are refused
// before anything runs, and paths the system refuses are reported, never thrown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "support/run_brakmoor.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

namespace fs = std::filesystem;
using test::RunBrakmoor;
using test::ShellQuote;

// Starts the game as a child process with command lines and data folders that are wrong in some
// way, and checks its exit status, its messages and the files it leaves. Status 2 stands for a
// command line refused as such, 1 for a run that fails on what it finds, and 0 for a run that ends
// normally. The later tests share MenuRun, which prepares a folder and a script that quits from
// the main menu; they put files or a lock in that folder first and run the game afterwards.
TEST(PlayCommand, ValuesThatCannotBeMeantAreUsageErrorsFoundBeforeTheGameStarts) {
  struct Case {
    const char* options;  // after --data DATA
    // Text that standard error must contain; the rest of the output is free.
    const char* message;
  };
  // C's own number parsers would take several of these: strtod reads nan and 0x10, and strtoull
  // wraps -1 round to a huge value. 18446744073709551616 is 2 to the power 64, one more than an
  // unsigned 64-bit seed can hold.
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
    // A new folder for each case, so a data folder made in one cannot show up in the check of the
    // next.
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    std::string options = c.options;
    // The search minds case, so it finds the placeholder and not the option --report. The path put
    // there lies in a folder that is not created.
    if (const auto at = options.find("REPORT"); at != std::string::npos)
      options.replace(at, 6, ShellQuote((dir.path() / "missing" / "report.json").string()));
    const auto run = RunBrakmoor("-q --data " + ShellQuote(data.string()) + " " + options);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The test itself does not create this folder, so its presence would mean that the run got
    // past reading its options.
    EXPECT_FALSE(fs::exists(data)) << "the game started";
  }
}

TEST(PlayCommand, AnEmptyDataFolderIsAUsageErrorForEveryCommand) {
  // The empty command is the game itself.
  for (const char* command : {"", "save check", "backend players"}) {
    SCOPED_TRACE(command);
    // The quotes make the shell pass an empty argument; without them --data would have no value at
    // all.
    const auto run = RunBrakmoor(std::string(command) + " -q --data ''");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--data: the value is empty"), std::string::npos) << run.err;
  }
}

TEST(PlayCommand, ADataFolderPathTheSystemRefusesIsReportedForEveryCommand) {
  test::TempDir dir;
  // 5000 letters in one name exceed both the 255 bytes Linux file systems commonly allow a name
  // and the 4096 of a whole path.
  const std::string tooLong = (dir.path() / std::string(5000, 'a')).string();
  for (const char* command : {"-q --frames 1", "save check", "backend players"}) {
    SCOPED_TRACE(command);
    const auto run = RunBrakmoor(std::string(command) + " --data " + ShellQuote(tooLong));
    // Status 1, as the value is well formed and the system is what refuses it.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot use the data folder"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File name too long"), std::string::npos) << run.err;
    // The path alone has more than 5000 characters, so printing it whole would break this limit.
    EXPECT_LT(run.err.size(), 400u) << "the path is shown shortened";
  }
}

TEST(PlayCommand, AScriptThatIsNotTextIsRefusedWithoutShowingItsBytes) {
  test::TempDir dir;
  const fs::path script = dir.path() / "binary.script";
  // Counting from 0, "tap " fills bytes 0 to 3 and the escape character is byte 4, the one the
  // message names. The zero byte is added as a string of length 1 because a literal would end at
  // it.
  std::ofstream(script, std::ios::binary) << std::string("tap \x1b[2J\xff\xfe", 10) << std::string(1, '\0') << "\n";
  const auto run = RunBrakmoor("-q --data " + ShellQuote((dir.path() / "data").string()) + " --script " +
                               ShellQuote(script.string()));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("binary.script: not a text file (byte 4 is not text)"), std::string::npos) << run.err;
  // Only line ends and printable ASCII may pass. An escape sequence printed as it stands would act
  // on the player's terminal.
  for (char c : run.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c) << " shown";
}

// A run to the main menu, driven by a script.
struct MenuRun {
  // Declared first because the two paths below are built from it, and members are initialized in
  // order of declaration.
  test::TempDir dir;
  fs::path data = dir.path() / "data";
  fs::path script = dir.path() / "menu.script";
  // Creates the data folder before the game runs, so tests can place files in it. The script ends
  // with quit, which lets the child finish by itself.
  MenuRun() {
    fs::create_directories(data);
    std::ofstream(script) << "wait-scene MainMenu 10\nwait 0.5\nquit\n";
  }
  // `command` goes before the common options and may itself be options, such as --log with a path.
  test::BrakmoorRun Run(const std::string& command = "") const {
    return RunBrakmoor(command + " -q --data " + ShellQuote(data.string()) + " --script " + ShellQuote(script.string()));
  }
};

TEST(PlayCommand, ASecondGameProcessOnADataFolderRefusesAtOnceButTheToolsRun) {
  MenuRun r;
  std::string error;
  // Must stay in scope until the last run below, since the lock is meant to be held during all
  // three.
  const auto held = FolderLock::Take(r.data, &error);  // as a running game holds it
  ASSERT_TRUE(held) << error;
  const auto second = r.Run();
  EXPECT_EQ(second.status, 1) << second.err;
  // Compares the whole of standard error: one line and nothing else.
  EXPECT_EQ(second.err, "brakmoor: another game process is using the data folder " + r.data.string() + "\n");
  EXPECT_FALSE(fs::exists(r.data / "preferences.json")) << "the second process wrote";

  // Only the absence of the lock message is checked, not the status: the folder holds no backend,
  // so a tool may fail for that reason.
  EXPECT_EQ(RunBrakmoor("save check --data " + ShellQuote(r.data.string())).err.find("another game"),
            std::string::npos);
  const auto backend = RunBrakmoor("backend players --data " + ShellQuote(r.data.string()));
  EXPECT_EQ(backend.err.find("another game"), std::string::npos) << backend.err;
}

// The preferences are read as the device starts: what that reading logs reaches the log file.
TEST(PlayCommand, TheLogFileHoldsTheLinesOfTheStartItself) {
  MenuRun r;
  // "Broken" has an array where "MasterVol" has an object naming its type, which gives the reading
  // something to log.
  std::ofstream(r.data / "preferences.json") << R"({"values": {"MasterVol": {"float": -10}, "Broken": [1, 2]}})";
  const fs::path log = r.dir.path() / "game.log";
  const auto run = r.Run("--log " + ShellQuote(log.string()));
  EXPECT_EQ(run.status, 0) << run.err;
  const auto text = ReadWholeFile(log.string());
  ASSERT_TRUE(text);
  EXPECT_NE(std::string(text->begin(), text->end()).find("Preference dropped"), std::string::npos);
}

TEST(PlayCommand, UnfinishedWritesOfAKilledRunAreRemovedAtStart) {
  MenuRun r;
  fs::create_directories(r.data / "Wep");
  // These end in .tmp- and exactly six letters or digits, at the top of the folder and one level
  // down.
  const fs::path left[] = {r.data / "LEVD474.dat.tmp-Ab12Cd", r.data / "Wep" / "WEP4KI0I.dat.tmp-000000",
                           r.data / "preferences.json.tmp-zzzzzz"};
  // Near misses that must survive: four characters after .tmp- in the first, seven in the second.
  const fs::path kept[] = {r.data / "notes.tmp-keep", r.data / "LEVD474.dat.tmp-Ab12Cd7"};
  for (const auto& f : left) std::ofstream(f) << "half";
  for (const auto& f : kept) std::ofstream(f) << "mine";
  const auto run = r.Run();
  EXPECT_EQ(run.status, 0) << run.err;
  for (const auto& f : left) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

TEST(PlayCommand, ARunWhoseProgressCouldNotBeSavedFails) {
  MenuRun r;
  // A plain file under this name keeps the folder from being made, and unlike permission bits this
  // stops root as well.
  std::ofstream(r.data / "Wep") << "a file where the rifle folder belongs";
  const auto run = r.Run();
  // The script itself runs through to quit; the failed saving alone turns the status to 1.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("brakmoor: progress not saved: 17 file(s) could not be written, first " +
                         (r.data / "Wep" / "WEP174LM6.dat").string()),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace brakmoor
