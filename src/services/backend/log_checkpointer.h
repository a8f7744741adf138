#pragma once
// Copies a database's write-ahead log back into the database on a thread and a connection
// of its own, so that the writing connection rarely waits for it (a copy ends with two
// flushes to disk, long enough to hold up every request behind the writer). The writer's
// own automatic copy is turned off. A commit that leaves `copy` pages or more of the log not
// yet copied wakes this thread, which copies what no reader still needs without blocking the
// writer.
// The log can only start again from its beginning once it is copied whole, which a writer
// that never pauses does not wait for: so a commit that leaves it at `restart` pages or over
// copies the little that is left itself and starts the log again, on the writer's thread
// (the writer adds nothing meanwhile), without waiting for readers; this thread starts no
// copy then, which would make the writer's attempt fail, and at twice that size the writer
// waits for a copy this thread is still making.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace brakmoor::backend {

class LogCheckpointer {
 public:
  struct Pages {
    int copy = 1000;
    int restart = 8000;
  };
  // Null when the second connection cannot be opened; the writer then keeps its own copy.
  // `busyTimeoutMs`: the writer's own wait for a lock, kept for everything else.
  static std::unique_ptr<LogCheckpointer> Start(sqlite3* writer, const std::filesystem::path& path, Pages pages,
                                                int busyTimeoutMs);
  // Gives the writer its own copy back and ends the thread; the writer must be idle.
  ~LogCheckpointer();
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

 private:
  LogCheckpointer(sqlite3* writer, sqlite3* own, Pages pages, int busyTimeoutMs)
      : writer_(writer), own_(own), pages_(pages), busyTimeoutMs_(busyTimeoutMs) {}
  static int OnCommit(void* self, sqlite3* db, const char* schema, int logPages);
  void Loop();

  sqlite3* writer_;
  sqlite3* own_;
  Pages pages_;
  int busyTimeoutMs_;
  std::mutex mutex_;
  std::condition_variable wake_, copyEnded_;
  bool wanted_ = false, stopping_ = false, copying_ = false;
  std::atomic<int> copied_{0};    // pages of the log that this thread's last copy left copied
  std::atomic<int> logPages_{0};  // pages in the log after the writer's last commit
  std::thread thread_;
};

}  // namespace brakmoor::backend
