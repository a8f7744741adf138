/*
 * Writes preference files in temporary folders, reads them back, and checks what survives, what is
 * dropped and when a failed save is tried again. The tests open a file with a Log of their own,
 * use the typed reads and writes, and call Save; several then read through a second Preferences
 * object, so the values have to come from disk. The log counts as part of the result, so the
 * number of lines is compared too. In the last test no one calls Save directly: running a device
 * frame does it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/preferences.h"
#include "platform/log.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

TEST(Preferences, ValuesPersistAcrossOpens) {
  test::TempDir dir;
  Log log;
  const auto file = dir.path() / "prefs.json";
  {
    Preferences p;
    p.Open(file, log);
    EXPECT_FALSE(p.Has("RateCounter"));
    EXPECT_EQ(p.ReadInt("RateCounter", 5), 5);
    p.WriteInt("RateCounter", 3);
    // -12.5 has an exact binary form, so the reread value can be compared with == and not within a
    // tolerance.
    p.WriteFloat("MasterVol", -12.5f);
    p.WriteString("Player Mode", "SQUAD");
    ASSERT_TRUE(p.Save());
  }
  Preferences p;
  p.Open(file, log);
  EXPECT_EQ(p.ReadInt("RateCounter"), 3);
  EXPECT_EQ(p.ReadFloat("MasterVol"), -12.5f);
  EXPECT_EQ(p.ReadString("Player Mode"), "SQUAD");
  EXPECT_TRUE(p.Has("MasterVol"));
  EXPECT_EQ(p.ReadInt("MasterVol", 9), 9);  // a key holds one kind of value
  EXPECT_TRUE(log.lines().empty());
}

TEST(Preferences, ADamagedFileStartsEmptyWithOneErrorLine) {
  // Broken syntax, valid JSON that is not an object, an object whose "values" is a number, and
  // plain control bytes.
  const char* cases[] = {"{not json", "[]", R"({"values": 3})", "\x01\x02"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // A new folder for each case, because the Save at the end of the round leaves a good file
    // behind.
    test::TempDir dir;
    const auto file = dir.path() / "prefs.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before Open
    // reads it.
    std::ofstream(file) << text;
    Log log;
    Preferences p;
    p.Open(file, log);
    EXPECT_FALSE(p.Has("a"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    p.WriteInt("a", 1);
    EXPECT_TRUE(p.Save());  // the next write replaces the damaged file
  }
}

TEST(Preferences, ABadEntryDropsOnlyItselfWithALineEach) {
  test::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  // 99999999999 is past 2147483647, the largest 32-bit int, so that entry is dropped and not cut
  // down to fit.
  std::ofstream(file) << R"({"version": 1, "values": {
      "MasterVol": {"float": -6.5},
      "Wrong kind": {"int": "x"},
      "Too large": {"int": 99999999999},
      "RateType": {"int": 1},
      "Two kinds": {"int": 1, "string": "a"},
      "Bare": 3,
      "Unknown kind": {"bool": true},
      "Player Mode": {"string": "DUO"}}})";
  Log log;
  Preferences p;
  p.Open(file, log);
  EXPECT_EQ(p.ReadFloat("MasterVol"), -6.5f);
  EXPECT_EQ(p.ReadInt("RateType"), 1);
  EXPECT_EQ(p.ReadString("Player Mode"), "DUO");
  std::vector<std::string> dropped;
  for (const LogLine& l : log.lines()) {
    EXPECT_EQ(l.level, LogLevel::Error);
    // Only the part before " in " is compared. If that were absent, find would give npos and the
    // whole line would be kept.
    dropped.push_back(l.text.substr(0, l.text.find(" in ")));
  }
  const std::string prefix = "Preference dropped, not an int, float or string: ";
  // The lines come in key order, not file order: "Bare" is sixth in the file but first here.
  EXPECT_EQ(dropped, (std::vector<std::string>{prefix + "\"Bare\"", prefix + "\"Too large\"", prefix + "\"Two kinds\"",
                                              prefix + "\"Unknown kind\"", prefix + "\"Wrong kind\""}));
  for (const char* key : {"Wrong kind", "Too large", "Two kinds", "Bare", "Unknown kind"}) EXPECT_FALSE(p.Has(key));
}

TEST(Preferences, AFailedWriteIsTriedAgainAtTheNextChangeOrAfterAPauseAndLoggedOnce) {
  test::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  const auto block = [&] {  // a folder in the way: the file cannot be replaced
    // The old file has to go first, since a folder cannot be created where a plain file stands.
    std::filesystem::remove_all(file);
    std::filesystem::create_directories(file / "in the way");
  };
  const auto unblock = [&] { std::filesystem::remove_all(file); };
  Log log;
  Preferences p;
  p.Open(file, log);
  block();
  p.WriteInt("RateCounter", 1);
  // The times run from 0 to 599/60, about 9.98 s.
  for (int frame = 0; frame < 600; ++frame) EXPECT_FALSE(p.Save(frame / 60.0));
  ASSERT_EQ(log.lines().size(), 1u) << "one line for one failure, not one a frame";
  EXPECT_EQ(log.lines()[0].text.rfind("Preferences not saved: ", 0), 0u) << log.lines()[0].text;

  // The disk has room again: the next frame, within the pause, does not try; the next change does.
  unblock();
  // This is the time of the loop's last pass again, so the pause is still running and Save returns
  // false although the way is clear.
  EXPECT_FALSE(p.Save(10.0 - 1.0 / 60));
  p.WriteInt("RateCounter", 2);
  EXPECT_TRUE(p.Save(10.0 - 1.0 / 60));
  EXPECT_FALSE(p.dirty());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].text, "Preferences saved: " + file.string());

  // Without a change, the pause after the failure.
  block();
  p.WriteInt("RateCounter", 3);
  EXPECT_FALSE(p.Save(20.0));
  EXPECT_EQ(log.lines().size(), 3u) << "logged again: a success came in between";
  unblock();
  // The pause counts from the failed try at 20.0: a tenth of a second early is refused, the exact
  // end is accepted.
  EXPECT_FALSE(p.Save(20.0 + Preferences::kRetrySeconds - 0.1));
  EXPECT_TRUE(p.Save(20.0 + Preferences::kRetrySeconds));
  Preferences reread;
  reread.Open(file, log);
  EXPECT_EQ(reread.ReadInt("RateCounter"), 3);
}

TEST(Preferences, TheDeviceWritesChangesAtTheEndOfTheFrame) {
  test::TestDevice t;
  t.device->prefs().WriteInt("AuthType", 2);
  EXPECT_TRUE(t.device->prefs().dirty());
  t.Frames(1);
  EXPECT_FALSE(t.device->prefs().dirty());
  Log log;
  Preferences reread;
  reread.Open(t.dir.path() / "preferences.json", log);
  EXPECT_EQ(reread.ReadInt("AuthType"), 2);
}

}  // namespace
}  // namespace brakmoor
