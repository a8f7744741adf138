// `brakmoor save dump` and `brakmoor save check`, run as a player or support would run them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/save_records.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

namespace fs = std::filesystem;

// status is the tool's exit code, or -1 when the wait status reports no normal exit, so an
// abnormal end cannot match the 0, 1 or 2 the tests expect.
struct ToolRun {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string rather than failing the test here.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes stop the shell from splitting or expanding a path. The text is not escaped, so it
// must not contain a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct SaveCommandTest : ::testing::Test {
  test::TestDevice t;
  // Set in SetUp and never deleted here; it points at a component attached to an object of t's
  // world.
  GameManager* hub = nullptr;
  test::TempDir outputs;

  void SetUp() override {
    hub = &t.world().CreateObject("GameManager").Attach<GameManager>();
    t.Frames(1);
  }
  std::string Data() const { return t.device->app().dataFolderPath(); }

  // The arguments go to a shell as they stand, so one string can carry several words, and callers
  // must Quote each path. Every run truncates the same two files, so a result holds only its own
  // run's output. std::system waits for the command to end, so both files are complete when they
  // are read back.
  ToolRun Brakmoor(const std::string& args) const {
    const fs::path out = outputs.path() / "out", err = outputs.path() / "err";
    const std::string cmd = std::string(BRAKMOOR_EXE) + " " + args + " >" + Quote(out) + " 2>" + Quote(err);
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }

  // What the menu start and one level launch leave in the data folder.
  void WriteEverySaveFile() const {
    hub->LoadPurchaseData();
    hub->LoadGameSetting();
    hub->LoadEquipped();
    hub->LoadAllPriceData();
    hub->LoadLevel();
    hub->LoadCampChapMission();
    hub->LoadMissionData();
    hub->LoadWeaponAk101Data();
    hub->LoadWeaponAk102Data();
    hub->LoadWeaponM4OA3Data();
    hub->LoadWeaponAk105Data();
    hub->LoadWeaponAR15Data();
    hub->LoadWeaponM27IARData();
    hub->LoadWeaponFnScarHData();
    hub->LoadWeaponAK74MData();
    hub->LoadWeaponAK74UData();
    hub->LoadWeaponCarbineM4Data();
    hub->LoadWeaponModernAssaultRifleData();
    hub->LoadWeaponM16A1Data();
    hub->LoadWeaponM16A2Data();
    hub->LoadWeaponM16A3Data();
    hub->LoadWeaponM16A4Data();
    hub->LoadWeaponItalianMachineGunData();
    hub->LoadWeaponSmgMk1Data();
    // This must come before SaveEnemyState: the dump test expects 4 in the CampChap member of the
    // enemy record.
    hub->CampChap = 4;
    hub->SaveChapterSelection();
    hub->SaveEnemyState();
  }
};

TEST_F(SaveCommandTest, DumpPrintsEachRecordAsJson) {
  WriteEverySaveFile();
  const std::string enemy = Data() + "/enemy/ENEI57473.dat", equipped = Data() + "/PLY3QU1P3.dat";
  const ToolRun r = Brakmoor("save dump " + Quote(enemy) + " " + Quote(equipped));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // One JSON document per file, in the order given.
  std::istringstream in(r.out);
  // Extraction stops at the end of one JSON value, so two extractions from the same stream read
  // two documents, and the order of the results is the order of the arguments.
  nlohmann::json first, second;
  in >> first >> second;
  EXPECT_EQ(first["file"], enemy);
  EXPECT_EQ(first["class"], "EnemyStatatics");
  // Fatal on purpose, because the checks below index up to member 9, the last of ten.
  ASSERT_EQ(first["members"].size(), 10u);
  EXPECT_EQ(first["members"][0], (nlohmann::json{{"name", "enemy1damage"}, {"type", "Single"}, {"value", 0.5}}));
  // The library compares integers and floats by value, so 500 matches whether the dump writes 500
  // or 500.0. Whole objects are compared, so an extra key would fail too.
  EXPECT_EQ(first["members"][8], (nlohmann::json{{"name", "enemyHealth"}, {"type", "Single"}, {"value", 500}}));
  EXPECT_EQ(first["members"][9], (nlohmann::json{{"name", "CampChap"}, {"type", "Int32"}, {"value", 4}}));
  EXPECT_EQ(second["class"], "PlayerEquippedData");
  EXPECT_EQ(second["members"][0],
            (nlohmann::json{{"name", "equippedWeapon"}, {"type", "Int32[]"}, {"value", {0, 0, 0}}}));
  EXPECT_NE(r.out.find("\"value\": 0.5"), std::string::npos);  // the float as written, not its double expansion
}

TEST_F(SaveCommandTest, DumpNamesEveryFileThatIsNotARecord) {
  hub->SaveGameSetting();
  const std::string good = Data() + "/G4M3547.dat", missing = Data() + "/nothing.dat", damaged = Data() + "/bad.dat";
  auto bytes = *ReadWholeFile(good);
  // Dropping the last byte cuts a sound record short, which makes it damaged while its start still
  // looks right.
  bytes.resize(bytes.size() - 1);
  ASSERT_TRUE(WriteFileAtomically(damaged, bytes));

  // The sound file stands between the two bad ones, so the run has to carry on after a failure to
  // dump it, and carry on again to report the last.
  const ToolRun r = Brakmoor("save dump " + Quote(missing) + " " + Quote(good) + " " + Quote(damaged));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(missing + ": missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(damaged + ": not a valid record: "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("GameSettingData"), std::string::npos);  // the sound file is still dumped
}

TEST_F(SaveCommandTest, CheckPassesOnlyWhenEveryFileIsSound) {
  WriteEverySaveFile();
  // This first run shows the untouched files pass, so the failures below come from the edits that
  // follow.
  ToolRun r = Brakmoor("save check --data " + Quote(Data()));
  EXPECT_EQ(r.status, 0) << r.out;

  // One line per problem: a file of another class, a damaged file; a note for bytes after a
  // record's end and for a file not yet written; the damaged files the game moved aside.
  fs::remove(Data() + "/Wep/WEPMIG4A.dat");
  // The copy is a sound record under another file's name, so only a comparison of its class with
  // the one expected there can catch it.
  fs::copy_file(Data() + "/CHA531EC.dat", Data() + "/G4M3547.dat", fs::copy_options::overwrite_existing);
  fs::resize_file(Data() + "/enemy/ENEI57473.dat", fs::file_size(Data() + "/enemy/ENEI57473.dat") - 1);
  std::ofstream(Data() + "/PLY3QU1P3.dat", std::ios::app) << "x";
  std::ofstream(Data() + "/Wep/WEP4KI0I.dat.damaged-20260101T000000Z") << "x";
  std::ofstream(Data() + "/LEVD474.dat.damaged-20260101T000000Z") << "x";
  r = Brakmoor("save check --data " + Quote(Data()));
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> lines;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // Six edits give six lines: one file removed, one replaced, one cut short, one extended and two
  // set aside. An exact count also rules out a closing "sound" line, and it guards the indexing
  // below.
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0], Data() + "/G4M3547.dat: holds a 'ChapterSelection' record, not 'GameSettingData'");
  EXPECT_EQ(lines[1], Data() + "/PLY3QU1P3.dat: sound, with 1 bytes after its end that are not read");
  // rfind from position 0 is a prefix test; the reason after the colon is left open.
  EXPECT_EQ(lines[2].rfind(Data() + "/enemy/ENEI57473.dat: not a valid record: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], Data() + "/Wep/WEPMIG4A.dat: not yet written");
  // The WEP4KI0I file was created first but is listed second, so the expected order is not that of
  // creation.
  EXPECT_EQ(lines[4], Data() + "/LEVD474.dat.damaged-20260101T000000Z: a damaged save file, kept aside");
  EXPECT_EQ(lines[5], Data() + "/Wep/WEP4KI0I.dat.damaged-20260101T000000Z: a damaged save file, kept aside");
}

// A new install has written none of its files yet: that is no fault. A class name read from a
// file is printed with its control characters escaped, so it cannot forge a line of output.
TEST_F(SaveCommandTest, CheckTakesUnwrittenFilesAsNormalAndEscapesWhatFilesHold) {
  ToolRun r = Brakmoor("save check --data " + Quote(Data()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(Data() + "/G4M3547.dat: not yet written\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("every save file written so far is sound"), std::string::npos) << r.out;

  // The class name carries a terminal escape, a newline and then text shaped like a report line
  // for another file.
  nrbf::Record forged{"Evil\x1b[2J\n" + Data() + "/LEVD474.dat: sound", {{"MiniMapNorthUp", true}}};
  ASSERT_TRUE(WriteFileAtomically(Data() + "/G4M3547.dat", nrbf::Encode(forged)));
  r = Brakmoor("save check --data " + Quote(Data()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("holds a 'Evil\\x1b[2J\\x0a"), std::string::npos) << r.out;
  // The path may still appear inside the escaped name. Only a match straight after a real newline
  // would be a separate line, hence the leading "\n" in the search.
  EXPECT_EQ(r.out.find("\n" + Data() + "/LEVD474.dat: sound"), std::string::npos) << r.out;
}

TEST_F(SaveCommandTest, BadCommandLinesExitWithTwo) {
  // The cases are no action, no file to dump, an option without its value, an unknown action and
  // an unknown option. Status 2 keeps these apart from status 1, which the tests above expect for
  // bad files.
  for (const char* args : {"save", "save dump", "save check --data", "save frobnicate", "save check --nope"}) {
    EXPECT_EQ(Brakmoor(args).status, 2) << args;
  }
}

}  // namespace
}  // namespace brakmoor
