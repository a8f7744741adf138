#include "services/backend/log_checkpointer.h"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>

namespace brakmoor::backend {

std::unique_ptr<LogCheckpointer> LogCheckpointer::Start(sqlite3* writer, const std::filesystem::path& path,
                                                        Pages pages, int busyTimeoutMs) {
  sqlite3* own = nullptr;
  // A connection opens the log only when it first reads: until then its copies do nothing.
  if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(own, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(own);
    return nullptr;
  }
  pages.copy = std::max(pages.copy, 1);
  pages.restart = std::max(pages.restart, pages.copy);
  std::unique_ptr<LogCheckpointer> c(new LogCheckpointer(writer, own, pages, busyTimeoutMs));
  c->thread_ = std::thread([raw = c.get()] {
    pthread_setname_np(pthread_self(), "db-checkpoint");
    raw->Loop();
  });
  sqlite3_wal_hook(writer, &LogCheckpointer::OnCommit, c.get());  // replaces the writer's own copy
  return c;
}

LogCheckpointer::~LogCheckpointer() {
  sqlite3_wal_autocheckpoint(writer_, pages_.copy);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  sqlite3_close(own_);
}

// On the writer's thread, after each commit, once the writer holds no lock.
int LogCheckpointer::OnCommit(void* self, sqlite3*, const char*, int logPages) {
  auto* c = static_cast<LogCheckpointer*>(self);
  c->logPages_.store(logPages, std::memory_order_relaxed);
  if (logPages >= c->pages_.restart) {
    // This thread starts no copy now. One it is still making makes the attempt fail, and the
    // next commit tries again; but a log twice as long waits for that copy to end (a thread
    // without a core for a while would let the log grow without bound otherwise).
    if (logPages >= 2 * c->pages_.restart) {
      std::unique_lock lock(c->mutex_);
      c->copyEnded_.wait(lock, [c] { return !c->copying_; });
    }
    // Busy (a reader still in the log): the next commit tries again.
    sqlite3_busy_timeout(c->writer_, 0);
    if (sqlite3_wal_checkpoint_v2(c->writer_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK)
      c->copied_.store(0, std::memory_order_relaxed);
    sqlite3_busy_timeout(c->writer_, c->busyTimeoutMs_);
    return SQLITE_OK;
  }
  // Only what the last copy left is still to copy (all of it once the log has started again).
  const int copied = c->copied_.load(std::memory_order_relaxed);
  if ((logPages >= copied ? logPages - copied : logPages) < c->pages_.copy) return SQLITE_OK;
  {
    std::lock_guard lock(c->mutex_);
    if (c->wanted_) return SQLITE_OK;
    c->wanted_ = true;
  }
  c->wake_.notify_one();
  return SQLITE_OK;
}

void LogCheckpointer::Loop() {
  // A few rounds at most while the writer adds to the log; and none more once a reader's
  // hold on part of the log stops the copy.
  constexpr int kMaxRounds = 8;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || wanted_; });
    if (stopping_) return;
    wanted_ = false;
    lock.unlock();
    int before = -1;
    for (int round = 0; round < kMaxRounds; ++round) {
      {
        // A log this long is the writer's to copy and start again, which a copy here would put off.
        std::lock_guard hold(mutex_);
        if (logPages_.load(std::memory_order_relaxed) >= pages_.restart) break;
        copying_ = true;
      }
      int logPages = 0, copied = 0;
      const bool ok =
          sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) == SQLITE_OK;
      {
        std::lock_guard hold(mutex_);
        copying_ = false;
      }
      copyEnded_.notify_all();
      if (!ok) break;
      copied_.store(copied, std::memory_order_relaxed);
      if (copied >= logPages || copied == before) break;
      before = copied;
    }
    lock.lock();
  }
}

}  // namespace brakmoor::backend
