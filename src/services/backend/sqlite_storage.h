#pragma once
// The SQLite store: one database file in WAL mode, its schema version in user_version.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "services/backend/storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brakmoor::backend {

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

class SqliteStorage final : public Storage {
 public:
  static constexpr int kLatestSchema = 2;

  static std::unique_ptr<SqliteStorage> Open(const StorageOptions& options, std::string* error);
  ~SqliteStorage() override;

  int schemaVersion() const override { return schemaVersion_; }
  sqlite3* handle() const { return db_; }

  void Begin() override;  // BEGIN IMMEDIATE: a writer takes the lock up front
  void Commit() override;
  void Rollback() noexcept override;
  void Savepoint() override;
  void Release() override;
  void RollbackToSavepoint() noexcept override;
  void ProbeWrite() override;  // rewrites the schema version

  std::optional<std::int64_t> FindIdentity(std::string_view provider, std::string_view subject) override;
  std::int64_t CreatePlayer(std::string_view playerId, std::int64_t nowMs) override;
  bool PlayerIdTaken(std::string_view playerId) override;
  void AddIdentity(std::string_view provider, std::string_view subject, std::int64_t player) override;
  std::optional<PlayerRow> PlayerByRow(std::int64_t row) override;
  std::optional<PlayerRow> PlayerById(std::string_view playerId) override;
  std::optional<PlayerRow> PlayerByNameKey(std::string_view key) override;
  std::optional<PlayerRow> PlayerByIdentitySubject(std::string_view subject) override;
  bool SetDisplayName(std::int64_t player, std::string_view name, std::string_view key) override;
  std::vector<PlayerRow> Players() override;
  void SetStatistic(std::int64_t player, std::string_view name, std::int32_t value, std::int64_t nowMs) override;
  std::int32_t AddToStatistic(std::int64_t player, std::string_view name, std::int32_t amount,
                              std::int64_t nowMs) override;
  void ReadStatistics(std::int64_t player, std::vector<StatisticValue>& out) override;
  std::optional<std::int32_t> ReadStatistic(std::int64_t player, std::string_view name) override;
  std::vector<LeaderboardRow> Leaderboard(std::string_view statistic, std::int32_t start, std::int32_t count) override;
  bool IsFriend(std::int64_t player, std::int64_t other) override;
  std::int64_t FriendCount(std::int64_t player) override;
  void AddFriend(std::int64_t player, std::int64_t other, std::int64_t nowMs) override;
  std::vector<PlayerRow> Friends(std::int64_t player) override;
  void RecordEvent(std::int64_t player, std::string_view function, std::string_view argument,
                   std::int64_t nowMs) override;
  std::vector<EventRow> Events(std::int64_t player) override;
  bool SpendCredential(std::string_view nonce, std::int64_t expiresAtMs, std::int64_t nowMs) override;

 private:
  SqliteStorage() = default;
  void Exec(const char* sql);
  bool RoomToWrite() const;
  void Migrate(int target);

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  int schemaVersion_ = 0;
  bool readOnly_ = false;
  struct Statements;
  std::unique_ptr<Statements> st_;
  std::unique_ptr<LogCheckpointer> checkpointer_;
};

}  // namespace brakmoor::backend
