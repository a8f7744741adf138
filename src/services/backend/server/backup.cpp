/*
 * Copies a live SQLite database to one file and checks the copy before it takes the destination's
 * name. The work goes through a temporary file: copy, close, reopen and check, flush, rename,
 * flush the folder. Each step relies on the one before it, and a failure up to the rename removes
 * the temporary file and leaves the destination as it was. Failure is a false return, with the
 * reason in an optional string.
 */
#include "services/backend/server/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "services/backend/backend_core.h"

namespace brakmoor::server {
namespace {

namespace fs = std::filesystem;

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Runs one statement with an optional text parameter; the first column of its first row (if
// any) in `firstValue`.
bool Run(sqlite3* db, const char* sql, const std::string* parameter, std::string* firstValue, std::string* error) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return Fail(error, sqlite3_errmsg(db));
  // Binding the path keeps quotes in it out of the SQL text; SQLITE_TRANSIENT makes SQLite take
  // its own copy.
  if (parameter) sqlite3_bind_text(s, 1, parameter->c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW && firstValue) {
    // Copied now, because SQLite may free this text at the next step; a NULL column gives an empty
    // string.
    const auto* text = sqlite3_column_text(s, 0);
    *firstValue = text ? reinterpret_cast<const char*>(text) : "";
  }
  while (rc == SQLITE_ROW) rc = sqlite3_step(s);
  const bool ok = rc == SQLITE_DONE;
  if (!ok && error) *error = sqlite3_errmsg(db);
  sqlite3_finalize(s);
  return ok;
}

bool SyncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool BackUpDatabase(const fs::path& dataDir, const fs::path& dest, BackupResult* result, std::string* error) {
  const auto started = std::chrono::steady_clock::now();
  const fs::path source = backend::BackendDirectory(dataDir) / "backend.sqlite3";
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return Fail(error, "there is no database at " + source.string());
  // Checked first, since a rename onto a folder would fail only after the whole copy had been
  // made.
  if (fs::is_directory(dest, ec)) return Fail(error, dest.string() + " is a folder; name the file to write");
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");

  // The copy is made in a file of the operator's only, beside DEST.
  std::string temp = (dest.string() + ".tmp-XXXXXX");
  // mkstemp writes the real name over the X's in `temp`, so tempPath is built only afterwards. The
  // empty file it leaves is one VACUUM INTO accepts; it refuses a file with content.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(error, "cannot write in " + folder.string() + ": " + std::strerror(errno));
  ::close(fd);
  const fs::path tempPath = temp;
  auto failed = [&](std::string why) {
    fs::remove(tempPath, ec);
    return Fail(error, std::move(why));
  };

  sqlite3* raw = nullptr;
  // Read-only: a live server's database is never changed by the copy.
  const int rc = sqlite3_open_v2(source.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before rc is looked at: a failed open usually still yields a handle, which holds the
  // message and must be closed.
  Connection db(raw);
  if (rc != SQLITE_OK) return failed("cannot open " + source.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
  sqlite3_busy_timeout(db.get(), 10000);
  std::string why;
  // One statement, one read transaction: the copy is the database at one commit, whatever
  // is written meanwhile (a step-wise copy starts over at every commit of another connection).
  if (!Run(db.get(), "VACUUM INTO ?", &temp, nullptr, &why))
    return failed("cannot copy " + source.string() + ": " + why);
  db.reset();

  raw = nullptr;
  if (sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    Connection close(raw);
    return failed("cannot read the copy back");
  }
  Connection copy(raw);
  std::string verdict;
  if (!Run(copy.get(), "PRAGMA integrity_check", nullptr, &verdict, &why) || verdict != "ok")
    return failed("the copy does not pass SQLite's integrity check: " + (why.empty() ? verdict : why));
  copy.reset();

  // Flushed before the rename, so that after a power loss DEST does not name a file whose contents
  // never reached the disk.
  if (!SyncPath(tempPath, O_RDONLY)) return failed("cannot flush the copy to disk: " + std::string(std::strerror(errno)));
  fs::rename(tempPath, dest, ec);
  if (ec) return failed("cannot move the copy to " + dest.string() + ": " + ec.message());
  // Makes the new name itself durable. The result is not used: DEST already names the whole copy.
  SyncPath(folder, O_RDONLY | O_DIRECTORY);
  if (result) {
    result->bytes = fs::file_size(dest, ec);
    result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  return true;
}

}  // namespace brakmoor::server
