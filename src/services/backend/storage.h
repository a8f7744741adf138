#pragma once
// The backend's storage: what the core reads and writes, whichever database keeps it. Two
// stores stand behind it: SQLite (one file in WAL mode, the game's embedded backend and a
// single server) and PostgreSQL (a database server shared by many backend nodes). Each has
// its own schema and numbered migrations. The core opens a transaction per request;
// everything here runs inside the caller's transaction and throws StorageError when the
// database fails, so the core can roll back.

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

namespace brakmoor::backend {

class StorageError : public std::runtime_error {
 public:
  explicit StorageError(const std::string& what, WriteFault fault = WriteFault::None, int code = 0)
      : std::runtime_error(what), fault_(fault), code_(code) {}
  // The storage fault behind the failure; None for a failure of one request (a busy
  // database, a broken rule).
  WriteFault fault() const { return fault_; }
  int code() const { return code_; }  // the store's own result code (SQLite's extended code); 0 when none

 private:
  WriteFault fault_;
  int code_;
};

struct StorageOptions {
  std::filesystem::path path;  // the SQLite database file
  bool readOnly = false;  // tools: never create, never migrate
  // Migrate up to this version (tests build older databases with it); 0 means the latest.
  int schemaVersion = 0;
  // SQLite: copy the write-ahead log back into the database on a thread of its own instead of
  // in the commit that fills it (a server, whose every request waits behind the writer).
  bool checkpointOnOwnThread = false;
  // A PostgreSQL connection string (postgresql://... or key=value pairs); when set, the
  // PostgreSQL store is opened instead of the file at `path`.
  std::string databaseUrl{};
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
  // Opens (creating and migrating unless read-only) the store the options name; null with
  // `error` set when it cannot be opened or its schema is newer than this build knows.
  static std::unique_ptr<Storage> Open(const StorageOptions& options, std::string* error);
  virtual ~Storage() = default;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  virtual int schemaVersion() const = 0;
  // Told once when a value read does not fit its 32 bits (a hand-edited database) and is clamped.
  void SetWarning(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }

  virtual void Begin() = 0;  // a writer's transaction
  virtual void Commit() = 0;  // returns once the transaction is durable; tells `health()` that writes work
  virtual void Rollback() noexcept = 0;
  // A savepoint inside the open transaction: one request of a batch.
  virtual void Savepoint() = 0;
  virtual void Release() = 0;
  virtual void RollbackToSavepoint() noexcept = 0;
  // A write of nothing that tells `health()` whether writes work now; throws StorageError
  // when they do not.
  virtual void ProbeWrite() = 0;

  // Whether writes work, as the last commit or failed write found.
  WriteHealth& health() { return *health_; }
  std::shared_ptr<WriteHealth> sharedHealth() const { return health_; }
  // Records the storage fault behind a failed write, if it was one (`failure` is what the
  // write threw).
  void NoteWriteFailure(const std::exception& failure);

  // Accounts.
  virtual std::optional<std::int64_t> FindIdentity(std::string_view provider, std::string_view subject) = 0;
  virtual std::int64_t CreatePlayer(std::string_view playerId, std::int64_t nowMs) = 0;  // throws on a taken id
  virtual bool PlayerIdTaken(std::string_view playerId) = 0;
  virtual void AddIdentity(std::string_view provider, std::string_view subject, std::int64_t player) = 0;
  virtual std::optional<PlayerRow> PlayerByRow(std::int64_t row) = 0;
  virtual std::optional<PlayerRow> PlayerById(std::string_view playerId) = 0;
  virtual std::optional<PlayerRow> PlayerByNameKey(std::string_view key) = 0;
  // Any social provider (Google, Facebook); the earliest account when several match.
  virtual std::optional<PlayerRow> PlayerByIdentitySubject(std::string_view subject) = 0;
  // False when another player holds the same key.
  virtual bool SetDisplayName(std::int64_t player, std::string_view name, std::string_view key) = 0;
  virtual std::vector<PlayerRow> Players() = 0;

  // Statistics.
  virtual void SetStatistic(std::int64_t player, std::string_view name, std::int32_t value, std::int64_t nowMs) = 0;
  // Adds `amount` (not negative) to a statistic in one statement, so that two writers adding at
  // once (two nodes on one database) both count; the sum stops at the largest 32-bit value.
  // Returns the statistic's new value.
  virtual std::int32_t AddToStatistic(std::int64_t player, std::string_view name, std::int32_t amount,
                                      std::int64_t nowMs) = 0;
  // In name order.
  virtual void ReadStatistics(std::int64_t player, std::vector<StatisticValue>& out) = 0;
  virtual std::optional<std::int32_t> ReadStatistic(std::int64_t player, std::string_view name) = 0;
  // Highest value first, then the older player first.
  virtual std::vector<LeaderboardRow> Leaderboard(std::string_view statistic, std::int32_t start,
                                                  std::int32_t count) = 0;

  // Friends, in the order they were added.
  virtual bool IsFriend(std::int64_t player, std::int64_t other) = 0;
  virtual std::int64_t FriendCount(std::int64_t player) = 0;
  virtual void AddFriend(std::int64_t player, std::int64_t other, std::int64_t nowMs) = 0;
  virtual std::vector<PlayerRow> Friends(std::int64_t player) = 0;

  // Events, in the order they were recorded.
  virtual void RecordEvent(std::int64_t player, std::string_view function, std::string_view argument,
                           std::int64_t nowMs) = 0;
  virtual std::vector<EventRow> Events(std::int64_t player) = 0;

  // One-time credentials: false when the nonce was used before. Spent nonces are kept
  // until their credential expires, then forgotten.
  virtual bool SpendCredential(std::string_view nonce, std::int64_t expiresAtMs, std::int64_t nowMs) = 0;

 protected:
  Storage() = default;
  // A stored statistic as the 32-bit value it must be, clamped (and told once) when it is not.
  std::int32_t StatisticValueOf(std::int64_t stored, std::string_view statistic);

  std::shared_ptr<WriteHealth> health_ = std::make_shared<WriteHealth>();

 private:
  std::function<void(const std::string&)> warn_;
  bool warnedOutOfRange_ = false;
};

// Whether `database` names a PostgreSQL database (a postgresql:// or postgres:// URL).
bool IsPostgresUrl(std::string_view database);
// The connection string with any password in it replaced by "***", for logs and errors.
std::string RedactedUrl(std::string_view database);

}  // namespace brakmoor::backend
