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
    EXPECT_FALSE(p.HasKey("RateCounter"));
    EXPECT_EQ(p.GetInt("RateCounter", 5), 5);
    p.SetInt("RateCounter", 3);
    p.SetFloat("MasterVol", -12.5f);
    p.SetString("Player Mode", "SQUAD");
    ASSERT_TRUE(p.Save());
  }
  Preferences p;
  p.Open(file, log);
  EXPECT_EQ(p.GetInt("RateCounter"), 3);
  EXPECT_EQ(p.GetFloat("MasterVol"), -12.5f);
  EXPECT_EQ(p.GetString("Player Mode"), "SQUAD");
  EXPECT_TRUE(p.HasKey("MasterVol"));
  EXPECT_EQ(p.GetInt("MasterVol", 9), 9);  // a key holds one kind of value
  EXPECT_TRUE(log.lines().empty());
}

TEST(Preferences, ADamagedFileStartsEmptyWithOneErrorLine) {
  const char* cases[] = {"{not json", "[]", R"({"values": {"a": {"int": "x"}}})",
                         R"({"values": {"a": {"int": 99999999999}}})", R"({"values": 3})", "\x01\x02"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    const auto file = dir.path() / "prefs.json";
    std::ofstream(file) << text;
    Log log;
    Preferences p;
    p.Open(file, log);
    EXPECT_FALSE(p.HasKey("a"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    p.SetInt("a", 1);
    EXPECT_TRUE(p.Save());  // the next write replaces the damaged file
  }
}

TEST(Preferences, TheDeviceWritesChangesAtTheEndOfTheFrame) {
  test::TestDevice t;
  t.device->prefs().SetInt("AuthType", 2);
  EXPECT_TRUE(t.device->prefs().dirty());
  t.Frames(1);
  EXPECT_FALSE(t.device->prefs().dirty());
  Log log;
  Preferences reread;
  reread.Open(t.dir.path() / "preferences.json", log);
  EXPECT_EQ(reread.GetInt("AuthType"), 2);
}

}  // namespace
}  // namespace brakmoor
