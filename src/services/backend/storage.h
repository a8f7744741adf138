#pragma once
// The backend's storage: one SQLite database in WAL mode with a versioned schema. The
// core opens a transaction per request; everything here runs inside the caller's
// transaction and throws StorageError when SQLite fails, so the core can roll back.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clients/backend_client.h"
#include "services/backend/write_health.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brakmoor::backend {

class StorageError : public std::runtime_error {
 public:
  explicit StorageError(const std::string& what, int sqliteCode = 0)
      : std::runtime_error(what), sqliteCode_(sqliteCode) {}
  int sqliteCode() const { return sqliteCode_; }  // SQLite's extended result code; 0 when none

 private:
  int sqliteCode_;
};

class Statement;
class LogCheckpointer;

// One use of a prepared statement: binds, steps and reads, and when it ends (also by an
// exception) resets the statement and clears its bindings. A statement left on a row
// keeps its read snapshot open, which stops the log from being checkpointed and makes
// this connection's next write fail once another connection has committed.
class Query {
 public:
  explicit Query(Statement& statement) : s_(&statement) {}
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& Bind(int index, std::int64_t value);
  Query& Bind(int index, std::string_view text);
  // Steps once: true while a row is available.
  bool Step();
  // Steps to completion (for statements returning no rows).
  void Run();
  std::int64_t Int(int column) const;
  std::string_view Text(int column) const;
  bool IsNull(int column) const;

 private:
  Statement* s_;
};

// One prepared statement; used only through a Query.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Query Use() { return Query(*this); }

 private:
  friend class Query;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

struct StorageOptions {
  std::filesystem::path path;
  bool readOnly = false;  // tools: never create, never migrate
  // Migrate up to this version (tests build older databases with it); 0 means the latest.
  int schemaVersion = 0;
  // Copy the write-ahead log back into the database on a thread of its own instead of in
  // the commit that fills it (a server, whose every request waits behind the writer).
  bool checkpointOnOwnThread = false;
};

struct PlayerRow {
  std::int64_t row = 0;  // internal key, also the creation order
  std::string playerId;  // the public identifier
  std::string displayName;
  std::int64_t createdAtMs = 0;
};

struct LeaderboardRow {
  std::string playerId;
  std::string displayName;
  std::int32_t value = 0;
};

struct EventRow {
  std::int64_t id = 0;
  std::string function;
  std::string argument;
  std::int64_t createdAtMs = 0;
};

class Storage {
 public:
  static constexpr int kLatestSchema = 2;

  // Opens (creating and migrating unless read-only) the database; null with `error` set
  // when it cannot be opened or its schema is newer than this build knows.
  static std::unique_ptr<Storage> Open(const StorageOptions& options, std::string* error);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  int schemaVersion() const { return schemaVersion_; }
  // Told once when a value read does not fit its 32 bits (a hand-edited database) and is clamped.
  void SetWarning(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }
  sqlite3* handle() const { return db_; }

  void Begin();  // BEGIN IMMEDIATE: a writer takes the lock up front
  void Commit();  // a commit that works tells `health()` that writes work
  // Whether writes work, as the last commit or failed write found.
  WriteHealth& health() { return *health_; }
  std::shared_ptr<WriteHealth> sharedHealth() const { return health_; }
  // Records the storage fault behind a failed write, if it was one (`failure` is what the
  // write threw).
  void NoteWriteFailure(const std::exception& failure);
  // A write of nothing (the schema version rewritten) that tells `health()` whether writes
  // work now; throws StorageError when they do not.
  void ProbeWrite();
  void Rollback() noexcept;
  // A savepoint inside the open transaction: one request of a batch.
  void Savepoint();
  void Release();
  void RollbackToSavepoint() noexcept;

  // Accounts.
  std::optional<std::int64_t> FindIdentity(std::string_view provider, std::string_view subject);
  std::int64_t CreatePlayer(std::string_view playerId, std::int64_t nowMs);  // throws on a taken id
  bool PlayerIdTaken(std::string_view playerId);
  void AddIdentity(std::string_view provider, std::string_view subject, std::int64_t player);
  std::optional<PlayerRow> PlayerByRow(std::int64_t row);
  std::optional<PlayerRow> PlayerById(std::string_view playerId);
  std::optional<PlayerRow> PlayerByNameKey(std::string_view key);
  std::optional<PlayerRow> PlayerByIdentitySubject(std::string_view subject);  // any social provider
  // False when another player holds the same key.
  bool SetDisplayName(std::int64_t player, std::string_view name, std::string_view key);
  std::vector<PlayerRow> Players();

  // Statistics.
  void SetStatistic(std::int64_t player, std::string_view name, std::int32_t value, std::int64_t nowMs);
  void ReadStatistics(std::int64_t player, std::vector<StatisticValue>& out);
  std::optional<std::int32_t> ReadStatistic(std::int64_t player, std::string_view name);
  std::vector<LeaderboardRow> Leaderboard(std::string_view statistic, std::int32_t start, std::int32_t count);

  // Friends, in the order they were added.
  bool IsFriend(std::int64_t player, std::int64_t other);
  std::int64_t FriendCount(std::int64_t player);
  void AddFriend(std::int64_t player, std::int64_t other, std::int64_t nowMs);
  std::vector<PlayerRow> Friends(std::int64_t player);

  // Events.
  void RecordEvent(std::int64_t player, std::string_view function, std::string_view argument, std::int64_t nowMs);
  std::vector<EventRow> Events(std::int64_t player);

  // One-time credentials: false when the nonce was used before. Spent nonces are kept
  // until their credential expires, then forgotten.
  bool SpendCredential(std::string_view nonce, std::int64_t expiresAtMs, std::int64_t nowMs);

 private:
  Storage() = default;
  void Exec(const char* sql);
  bool RoomToWrite() const;
  void Migrate(int target);
  void Prepare();
  // A stored statistic as the 32-bit value it must be, clamped (and told once) when it is not.
  std::int32_t StatisticValueOf(const Query& q, int column, std::string_view statistic);

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::function<void(const std::string&)> warn_;
  bool warnedOutOfRange_ = false;
  int schemaVersion_ = 0;
  bool readOnly_ = false;
  struct Statements;
  std::unique_ptr<Statements> st_;
  std::unique_ptr<LogCheckpointer> checkpointer_;
  std::shared_ptr<WriteHealth> health_ = std::make_shared<WriteHealth>();
};

}  // namespace brakmoor::backend
