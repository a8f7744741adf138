/*
 * Checks that an application's identifier outlives the object that made it, that links and
 * quitting leave a trace, and that files are replaced whole. The tests work inside a TempDir, and
 * the first one opens two applications in turn on the same folder. The file test uses the write
 * and read helpers without an application.
 */
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

TEST(Application, DeviceIdentifierIsMadeOnceAndKept) {
  test::TempDir dir;
  Log log;
  std::string first;
  {
    Application app;
    ASSERT_TRUE(app.Open(dir.path() / "data", log));
    first = app.deviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(app.deviceUniqueIdentifier(), first);
  }
  Application again;
  again.Open(dir.path() / "data", log);
  EXPECT_EQ(again.deviceUniqueIdentifier(), first);
  EXPECT_EQ(again.dataFolderPath(), (dir.path() / "data").string());
}

TEST(Application, OpenURLIsLoggedAndQuitIsRecorded) {
  test::TempDir dir;
  Log log;
  Application app;
  app.Open(dir.path(), log);
  ::setenv("BRAKMOOR_NO_OPENER", "1", 1);
  app.OpenLink("https://example.org/privacy");
  EXPECT_TRUE(log.Contains("Open URL: https://example.org/privacy"));
  EXPECT_FALSE(app.quitRequested());
  app.Quit();
  EXPECT_TRUE(app.quitRequested());
}

TEST(Files, AtomicWriteReplacesTheWholeFile) {
  test::TempDir dir;
  const auto file = dir.path() / "f.dat";
  ASSERT_TRUE(WriteFileAtomically(file, std::string("first version, longer")));
  // Shorter than the first text on purpose: writing over the old bytes in place would leave
  // "secondversion, longer".
  ASSERT_TRUE(WriteFileAtomically(file, std::string("second")));
  auto bytes = ReadWholeFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second");
  // No temporary files are left behind.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  std::string error;
  // The parent folder does not exist and is not created, so the write fails and the error names
  // the path.
  EXPECT_FALSE(WriteFileAtomically(dir.path() / "missing" / "f.dat", std::string("x"), &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace brakmoor
