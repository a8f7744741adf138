#include "services/backend/sqlite_storage.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "services/backend/log_checkpointer.h"
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include <filesystem>

namespace brakmoor::backend {
namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"), WriteFaultOf(code), code);
}

// Each migration takes the schema from the version before it to its own number. Released
// migrations are never edited; a change of schema is a new entry at the end.
struct Migration {
  int version;
  const char* sql;
};

constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE identities (
  provider TEXT NOT NULL,
  subject TEXT NOT NULL,
  player INTEGER NOT NULL REFERENCES players(id),
  PRIMARY KEY (provider, subject)
) WITHOUT ROWID;
CREATE TABLE statistics (
  player INTEGER NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (player, name)
) WITHOUT ROWID;
CREATE INDEX statistics_by_value ON statistics (name, value DESC, player);
CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL REFERENCES players(id),
  function TEXT NOT NULL,
  argument TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql"},
    {2, R"sql(
ALTER TABLE players ADD COLUMN display_name_key TEXT;
CREATE UNIQUE INDEX players_by_display_name ON players (display_name_key);
CREATE INDEX identities_by_subject ON identities (subject);
CREATE TABLE friends (
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL REFERENCES players(id),
  friend INTEGER NOT NULL REFERENCES players(id),
  created_at INTEGER NOT NULL,
  UNIQUE (player, friend)
);
CREATE TABLE used_credentials (
  nonce TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
)sql"},
};

PlayerRow ReadPlayer(const Query& s) {
  return PlayerRow{s.Int(0), std::string(s.Text(1)), std::string(s.Text(2)), s.Int(3)};
}

// The log is copied back into the database once it holds this many pages (about 4 MB).
constexpr int kCheckpointPages = 1000;
// With the copy on a thread of its own, the log is started again from its beginning once
// it holds this many pages (about 32 MB).
constexpr int kRestartLogPages = 8000;
// The log file is cut back to this size once the log has started again (about 4 MB), or with
// the copy on its own thread to twice its restart size: cutting 28 MB off the file at every
// restart held up the commit after it by several milliseconds.
constexpr std::int64_t kLogFileLimitBytes = 4194304;
constexpr std::int64_t kOwnThreadLogFileLimitBytes = 2LL * kRestartLogPages * 4096;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kPlayerColumns = "SELECT id, player_id, display_name, created_at FROM players ";

}  // namespace

// ---- Statement ----

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK)
    Fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// ---- Query ----

Query::~Query() {
  sqlite3_reset(s_->stmt_);
  sqlite3_clear_bindings(s_->stmt_);
}

Query& Query::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(s_->stmt_, index, value) != SQLITE_OK) Fail(s_->db_, "bind");
  return *this;
}

Query& Query::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text(s_->stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(s_->db_, "bind");
  return *this;
}

bool Query::Step() {
  const int rc = sqlite3_step(s_->stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(s_->db_, "step");
}

void Query::Run() {
  while (Step()) {
  }
}

std::int64_t Query::Int(int column) const { return sqlite3_column_int64(s_->stmt_, column); }

std::string_view Query::Text(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_->stmt_, column));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_->stmt_, column))) : std::string_view();
}

bool Query::IsNull(int column) const { return sqlite3_column_type(s_->stmt_, column) == SQLITE_NULL; }

// ---- SqliteStorage ----

struct SqliteStorage::Statements {
  explicit Statements(sqlite3* d) : db(d) {}
  sqlite3* db;
  std::unique_ptr<Statement> begin, commit, rollback, savepoint, release, findIdentity, createPlayer, playerIdTaken, addIdentity,
      playerByRow, playerById, playerByNameKey, playerBySubject, setDisplayName, players, setStatistic, addToStatistic, readStatistics,
      readStatistic, leaderboard, isFriend, friendCount, addFriend, friends, recordEvent, events, spendCredential,
      forgetCredentials;

  // Prepared on first use, so a database of an older schema (tools, tests) still opens.
  Query Get(std::unique_ptr<Statement>& slot, std::string_view sql) {
    if (!slot) slot = std::make_unique<Statement>(db, sql);
    return slot->Use();
  }
};

namespace {

// True when the folder of a database that is to be only read cannot be written and holds no
// write-ahead log: then it can only be opened as an unchanging file.
bool ReadsOnlyAsImmutable(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  if (std::filesystem::exists(path.string() + "-wal", ec)) return false;
  return ::access(folder.c_str(), W_OK) != 0;
}

// The path as the path part of a file: URI, with the characters that end it or escape in it
// written as %XX.
std::string UriPath(const std::filesystem::path& path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : std::filesystem::absolute(path).string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
      out.append(1, '%').append(1, kDigits[c >> 4]).append(1, kDigits[c & 0xF]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<SqliteStorage> SqliteStorage::Open(const StorageOptions& options, std::string* error) {
  std::unique_ptr<SqliteStorage> s(new SqliteStorage());
  s->readOnly_ = options.readOnly;
  s->path_ = options.path;
  auto failWith = [&](std::string text) -> std::unique_ptr<SqliteStorage> {
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (options.readOnly) {
    std::error_code ec;
    if (!std::filesystem::exists(options.path, ec))
      return failWith(ec ? "cannot open " + options.path.string() + ": " + ec.message()
                         : "no backend database at " + options.path.string());
  }
  if (!options.readOnly) {
    std::error_code ec;
    if (options.path.has_parent_path()) std::filesystem::create_directories(options.path.parent_path(), ec);
  }
  int flags = SQLITE_OPEN_NOMUTEX | (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::string target = options.path.string();
  if (options.readOnly && ReadsOnlyAsImmutable(options.path)) {
    // A reader of a write-ahead-log database makes its shared-memory file beside it; in a
    // folder it cannot write to, that fails. With no log file left there, nothing is being
    // written, and the database file alone is the whole of it.
    flags |= SQLITE_OPEN_URI;
    target = "file:" + UriPath(options.path) + "?immutable=1";
  }
  if (sqlite3_open_v2(target.c_str(), &s->db_, flags, nullptr) != SQLITE_OK) {
    std::string why = s->db_ ? sqlite3_errmsg(s->db_) : "out of memory";
    return failWith("cannot open " + options.path.string() + ": " + why);
  }
  try {
    sqlite3_busy_timeout(s->db_, kBusyTimeoutMs);
    s->Exec("PRAGMA foreign_keys = ON");
    if (!options.readOnly) {
      // WAL with synchronous NORMAL: a committed transaction is in the log before the call
      // returns, so it survives a crash of the process (an OS crash may lose the last ones).
      // Switching to WAL needs the database to itself: another process opening the same
      // folder at the same moment makes it busy for a while, so wait for it.
      for (int attempt = 0;; ++attempt) {
        try {
          s->Exec("PRAGMA journal_mode = WAL");
          break;
        } catch (const StorageError& e) {
          if (attempt >= 100 || (e.code() & 0xff) != SQLITE_BUSY) throw;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      s->Exec("PRAGMA synchronous = NORMAL");
      // The log is copied back into the database once it holds about 4 MB of pages (as
      // soon as no reader still needs them), and its file cut back afterwards.
      s->Exec(("PRAGMA wal_autocheckpoint = " + std::to_string(kCheckpointPages)).c_str());
      const std::int64_t logFileLimit =
          options.checkpointOnOwnThread ? kOwnThreadLogFileLimitBytes : kLogFileLimitBytes;
      s->Exec(("PRAGMA journal_size_limit = " + std::to_string(logFileLimit)).c_str());
    }
    {
      // Finished before any write: an open read would pin a snapshot that another
      // process's commit makes stale, and the write would then fail at once as busy.
      Statement version(s->db_, "PRAGMA user_version");
      auto q = version.Use();
      q.Step();
      s->schemaVersion_ = static_cast<int>(q.Int(0));
    }
    if (s->schemaVersion_ > kLatestSchema)
      return failWith(options.path.string() + " has schema version " + std::to_string(s->schemaVersion_) +
                      ", newer than this build knows (" + std::to_string(kLatestSchema) + ")");
    const int target = options.schemaVersion > 0 ? options.schemaVersion : kLatestSchema;
    if (options.readOnly) {
      if (s->schemaVersion_ < kLatestSchema)
        return failWith(options.path.string() + " has schema version " + std::to_string(s->schemaVersion_) +
                        "; open it with the game once to upgrade it");
    } else {
      s->Migrate(target);
    }
  } catch (const StorageError& e) {
    return failWith(options.path.string() + ": " + e.what());
  }
  s->st_ = std::make_unique<Statements>(s->db_);
  if (options.checkpointOnOwnThread && !options.readOnly)
    s->checkpointer_ =
        LogCheckpointer::Start(s->db_, options.path, {kCheckpointPages, kRestartLogPages}, kBusyTimeoutMs);
  return s;
}

SqliteStorage::~SqliteStorage() {
  checkpointer_.reset();
  st_.reset();  // statements before the connection
  sqlite3_close(db_);
}

void SqliteStorage::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string why = message ? message : "unknown error";
    sqlite3_free(message);
    const int code = sqlite3_extended_errcode(db_);
    throw StorageError(why, WriteFaultOf(code), code);
  }
}

void SqliteStorage::Migrate(int target) {
  for (const auto& m : kMigrations) {
    if (m.version <= schemaVersion_ || m.version > target) continue;
    Exec("BEGIN IMMEDIATE");
    try {
      // Another process may have migrated while this one waited for the lock.
      {
        Statement current(db_, "PRAGMA user_version");
        auto q = current.Use();
        q.Step();
        schemaVersion_ = static_cast<int>(q.Int(0));
      }
      if (m.version <= schemaVersion_) {
        Exec("COMMIT");
        continue;
      }
      Exec(m.sql);
      Exec(("PRAGMA user_version = " + std::to_string(m.version)).c_str());
      Exec("COMMIT");
    } catch (const StorageError& e) {
      Exec("ROLLBACK");
      throw StorageError("migration to version " + std::to_string(m.version) + " failed: " + e.what());
    }
    schemaVersion_ = m.version;
  }
}

void SqliteStorage::Begin() { st_->Get(st_->begin, "BEGIN IMMEDIATE").Run(); }
// After a full disk, a write that fits in pages the files already have still works: the
// fault lasts until the disk has room again.
constexpr std::uint64_t kRoomAfterFullBytes = 16 << 20;

bool SqliteStorage::RoomToWrite() const {
  struct statvfs fs {};
  const auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
  if (::statvfs(folder.c_str(), &fs) != 0) return true;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize >= kRoomAfterFullBytes;
}

void SqliteStorage::Commit() {
  st_->Get(st_->commit, "COMMIT").Run();
  if (health_->fault() != WriteFault::DiskFull || RoomToWrite()) health_->Wrote();
}

void SqliteStorage::ProbeWrite() {
  try {
    Begin();
    Exec(("PRAGMA user_version = " + std::to_string(schemaVersion_)).c_str());
    Commit();
  } catch (const std::exception& e) {
    Rollback();
    NoteWriteFailure(e);
    throw;
  }
}
void SqliteStorage::Rollback() noexcept {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteStorage::Savepoint() { st_->Get(st_->savepoint, "SAVEPOINT request").Run(); }
void SqliteStorage::Release() { st_->Get(st_->release, "RELEASE request").Run(); }
void SqliteStorage::RollbackToSavepoint() noexcept {
  if (sqlite3_get_autocommit(db_)) return;
  sqlite3_exec(db_, "ROLLBACK TO request; RELEASE request", nullptr, nullptr, nullptr);
}

std::optional<std::int64_t> SqliteStorage::FindIdentity(std::string_view provider, std::string_view subject) {
  auto s = st_->Get(st_->findIdentity, "SELECT player FROM identities WHERE provider = ? AND subject = ?");
  s.Bind(1, provider).Bind(2, subject);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

std::int64_t SqliteStorage::CreatePlayer(std::string_view playerId, std::int64_t nowMs) {
  st_->Get(st_->createPlayer, "INSERT INTO players (player_id, created_at) VALUES (?, ?)")
      .Bind(1, playerId)
      .Bind(2, nowMs)
      .Run();
  return sqlite3_last_insert_rowid(db_);
}

bool SqliteStorage::PlayerIdTaken(std::string_view playerId) {
  auto s = st_->Get(st_->playerIdTaken, "SELECT 1 FROM players WHERE player_id = ?");
  s.Bind(1, playerId);
  return s.Step();
}

void SqliteStorage::AddIdentity(std::string_view provider, std::string_view subject, std::int64_t player) {
  st_->Get(st_->addIdentity, "INSERT INTO identities (provider, subject, player) VALUES (?, ?, ?)")
      .Bind(1, provider)
      .Bind(2, subject)
      .Bind(3, player)
      .Run();
}

std::optional<PlayerRow> SqliteStorage::PlayerByRow(std::int64_t row) {
  auto s = st_->Get(st_->playerByRow, std::string(kPlayerColumns) + "WHERE id = ?");
  s.Bind(1, row);
  if (!s.Step()) return std::nullopt;
  return ReadPlayer(s);
}

std::optional<PlayerRow> SqliteStorage::PlayerById(std::string_view playerId) {
  auto s = st_->Get(st_->playerById, std::string(kPlayerColumns) + "WHERE player_id = ?");
  s.Bind(1, playerId);
  if (!s.Step()) return std::nullopt;
  return ReadPlayer(s);
}

std::optional<PlayerRow> SqliteStorage::PlayerByNameKey(std::string_view key) {
  auto s = st_->Get(st_->playerByNameKey, std::string(kPlayerColumns) + "WHERE display_name_key = ?");
  s.Bind(1, key);
  if (!s.Step()) return std::nullopt;
  return ReadPlayer(s);
}

std::optional<PlayerRow> SqliteStorage::PlayerByIdentitySubject(std::string_view subject) {
  auto s = st_->Get(st_->playerBySubject,
                     "SELECT p.id, p.player_id, p.display_name, p.created_at FROM identities i JOIN players p "
                     "ON p.id = i.player WHERE i.subject = ? AND i.provider IN ('google', 'facebook') "
                     "ORDER BY p.id LIMIT 1");
  s.Bind(1, subject);
  if (!s.Step()) return std::nullopt;
  return ReadPlayer(s);
}

bool SqliteStorage::SetDisplayName(std::int64_t player, std::string_view name, std::string_view key) {
  auto s = st_->Get(st_->setDisplayName, "UPDATE players SET display_name = ?, display_name_key = ? WHERE id = ?");
  s.Bind(1, name).Bind(2, key).Bind(3, player);
  try {
    s.Run();
  } catch (const StorageError&) {
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE) return false;
    throw;
  }
  return true;
}

std::vector<PlayerRow> SqliteStorage::Players() {
  auto s = st_->Get(st_->players, std::string(kPlayerColumns) + "ORDER BY id");
  std::vector<PlayerRow> out;
  while (s.Step()) out.push_back(ReadPlayer(s));
  return out;
}

void SqliteStorage::SetStatistic(std::int64_t player, std::string_view name, std::int32_t value, std::int64_t nowMs) {
  st_->Get(st_->setStatistic,
           "INSERT INTO statistics (player, name, value, updated_at) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
      .Bind(1, player)
      .Bind(2, name)
      .Bind(3, value)
      .Bind(4, nowMs)
      .Run();
}

std::int32_t SqliteStorage::AddToStatistic(std::int64_t player, std::string_view name, std::int32_t amount,
                                          std::int64_t nowMs) {
  auto s = st_->Get(st_->addToStatistic,
                    "INSERT INTO statistics (player, name, value, updated_at) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (player, name) DO UPDATE SET value = min(statistics.value + excluded.value, 2147483647), "
                    "updated_at = excluded.updated_at RETURNING value");
  s.Bind(1, player).Bind(2, name).Bind(3, amount).Bind(4, nowMs);
  if (!s.Step()) throw std::runtime_error("adding to a statistic returned no value");
  return StatisticValueOf(s.Int(0), name);
}

void SqliteStorage::ReadStatistics(std::int64_t player, std::vector<StatisticValue>& out) {
  auto s = st_->Get(st_->readStatistics, "SELECT name, value FROM statistics WHERE player = ? ORDER BY name");
  s.Bind(1, player);
  out.clear();
  while (s.Step()) out.push_back(StatisticValue{std::string(s.Text(0)), StatisticValueOf(s.Int(1), s.Text(0))});
}

std::optional<std::int32_t> SqliteStorage::ReadStatistic(std::int64_t player, std::string_view name) {
  auto s = st_->Get(st_->readStatistic, "SELECT value FROM statistics WHERE player = ? AND name = ?");
  s.Bind(1, player).Bind(2, name);
  if (!s.Step()) return std::nullopt;
  return StatisticValueOf(s.Int(0), name);
}

std::vector<LeaderboardRow> SqliteStorage::Leaderboard(std::string_view statistic, std::int32_t start, std::int32_t count) {
  auto s = st_->Get(st_->leaderboard,
                     "SELECT p.player_id, p.display_name, s.value FROM statistics s JOIN players p ON p.id = s.player "
                     "WHERE s.name = ? ORDER BY s.value DESC, s.player LIMIT ? OFFSET ?");
  s.Bind(1, statistic).Bind(2, count).Bind(3, start);
  std::vector<LeaderboardRow> out;
  while (s.Step())
    out.push_back(LeaderboardRow{std::string(s.Text(0)), std::string(s.Text(1)), StatisticValueOf(s.Int(2), statistic)});
  return out;
}

bool SqliteStorage::IsFriend(std::int64_t player, std::int64_t other) {
  auto s = st_->Get(st_->isFriend, "SELECT 1 FROM friends WHERE player = ? AND friend = ?");
  s.Bind(1, player).Bind(2, other);
  return s.Step();
}

std::int64_t SqliteStorage::FriendCount(std::int64_t player) {
  auto s = st_->Get(st_->friendCount, "SELECT count(*) FROM friends WHERE player = ?");
  s.Bind(1, player);
  s.Step();
  return s.Int(0);
}

void SqliteStorage::AddFriend(std::int64_t player, std::int64_t other, std::int64_t nowMs) {
  st_->Get(st_->addFriend, "INSERT INTO friends (player, friend, created_at) VALUES (?, ?, ?)")
      .Bind(1, player)
      .Bind(2, other)
      .Bind(3, nowMs)
      .Run();
}

std::vector<PlayerRow> SqliteStorage::Friends(std::int64_t player) {
  auto s = st_->Get(st_->friends,
                     "SELECT p.id, p.player_id, p.display_name, p.created_at FROM friends f JOIN players p "
                     "ON p.id = f.friend WHERE f.player = ? ORDER BY f.id");
  s.Bind(1, player);
  std::vector<PlayerRow> out;
  while (s.Step()) out.push_back(ReadPlayer(s));
  return out;
}

void SqliteStorage::RecordEvent(std::int64_t player, std::string_view function, std::string_view argument,
                          std::int64_t nowMs) {
  st_->Get(st_->recordEvent, "INSERT INTO events (player, function, argument, created_at) VALUES (?, ?, ?, ?)")
      .Bind(1, player)
      .Bind(2, function)
      .Bind(3, argument)
      .Bind(4, nowMs)
      .Run();
}

std::vector<EventRow> SqliteStorage::Events(std::int64_t player) {
  auto s = st_->Get(st_->events, "SELECT id, function, argument, created_at FROM events WHERE player = ? ORDER BY id");
  s.Bind(1, player);
  std::vector<EventRow> out;
  while (s.Step()) out.push_back(EventRow{s.Int(0), std::string(s.Text(1)), std::string(s.Text(2)), s.Int(3)});
  return out;
}

bool SqliteStorage::SpendCredential(std::string_view nonce, std::int64_t expiresAtMs, std::int64_t nowMs) {
  st_->Get(st_->forgetCredentials, "DELETE FROM used_credentials WHERE expires_at < ?").Bind(1, nowMs).Run();
  st_->Get(st_->spendCredential, "INSERT OR IGNORE INTO used_credentials (nonce, expires_at) VALUES (?, ?)")
      .Bind(1, nonce)
      .Bind(2, expiresAtMs)
      .Run();
  return sqlite3_changes(db_) == 1;
}

}  // namespace brakmoor::backend
