// The log copied back on a thread of its own: the copy happens there, a writer that never
// pauses still gets its log started again, a reader inside the log neither loses its view
// nor holds the writer up, and nothing committed is lost.

#include "services/backend/log_checkpointer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/test_device.h"

namespace brakmoor::test {
namespace {

using backend::LogCheckpointer;

constexpr LogCheckpointer::Pages kPages{20, 100};

sqlite3* OpenWal(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                         "CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, body BLOB NOT NULL)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  return db;
}

// Each commit adds a row of about half a page.
void Commit(sqlite3* db) {
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO rows (body) VALUES (randomblob(2000))", nullptr, nullptr, nullptr),
            SQLITE_OK);
}

std::int64_t Count(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM rows", -1, &st, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  const std::int64_t n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

// Frames in the log; taken from a connection of the test's own.
int LogPages(const std::filesystem::path& path) {
  sqlite3* db = OpenWal(path);
  int log = 0, copied = 0;
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
  sqlite3_close(db);
  return log;
}

TEST(LogCheckpointer, CopiesTheLogIntoTheDatabaseOnItsOwnThread) {
  TempDir dir;
  const auto path = dir.path() / "db.sqlite3";
  sqlite3* db = OpenWal(path);
  {
    // The writer never starts the log again here: only the thread's copy fills the database.
    auto checkpointer = LogCheckpointer::Start(db, path, {20, 1'000'000}, 5000);
    ASSERT_TRUE(checkpointer);
    for (int i = 0; i < 200; ++i) Commit(db);  // about 100 pages
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(path) < 80 * 4096 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(std::filesystem::file_size(path), 80u * 4096);
  }
  sqlite3_close(db);
}

TEST(LogCheckpointer, AWriterThatNeverPausesKeepsItsLogSmallAndLosesNothing) {
  TempDir dir;
  const auto path = dir.path() / "db.sqlite3";
  sqlite3* db = OpenWal(path);
  std::uintmax_t largestLog = 0;
  {
    auto checkpointer = LogCheckpointer::Start(db, path, kPages, 5000);
    ASSERT_TRUE(checkpointer);
    for (int i = 0; i < 3000; ++i) {
      Commit(db);
      largestLog = std::max(largestLog, std::filesystem::file_size(path.string() + "-wal"));
    }
  }
  // 3,000 commits write well over 1,000 pages; a log that is never started again holds them all.
  EXPECT_LT(largestLog, 4u * kPages.restart * (4096 + 24));
  sqlite3_close(db);
  sqlite3* again = OpenWal(path);
  EXPECT_EQ(Count(again), 3000);
  sqlite3_close(again);
}

TEST(LogCheckpointer, AReaderInsideTheLogKeepsItsViewAndDoesNotHoldUpTheWriter) {
  TempDir dir;
  const auto path = dir.path() / "db.sqlite3";
  sqlite3* db = OpenWal(path);
  sqlite3* reader = OpenWal(path);
  // A writer that waited for the reader to leave would wait this long at every commit.
  auto checkpointer = LogCheckpointer::Start(db, path, kPages, 600'000);
  ASSERT_TRUE(checkpointer);
  for (int i = 0; i < 50; ++i) Commit(db);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Count(reader), 50);
  for (int i = 0; i < 400; ++i) Commit(db);
  EXPECT_EQ(Count(reader), 50);
  EXPECT_GE(LogPages(path), 200);  // held for the reader
  ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 300 && LogPages(path) >= kPages.restart; ++i) Commit(db);
  EXPECT_LT(LogPages(path), kPages.restart);
  EXPECT_EQ(Count(reader), Count(db));
  checkpointer.reset();
  sqlite3_close(reader);
  sqlite3_close(db);
}

}  // namespace
}  // namespace brakmoor::test
