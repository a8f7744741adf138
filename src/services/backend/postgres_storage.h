#pragma once
// The PostgreSQL store: one connection to a database that many backend nodes may share, its
// schema version in the table schema_version. Commits are synchronous: Commit returns once
// the server has the transaction on disk. A lost connection is made again at the next
// transaction.
//
// Inside a transaction, the writes whose answer the core does not read (the transaction's
// start, savepoints and their release, statistics and events) are sent in libpq's pipeline
// mode without waiting; the next statement whose answer is read, or the commit, sends them
// together and reads their answers, so a batch of update calls costs one round trip. One of
// them that failed fails the whole transaction: its commit throws, and nothing of it is kept.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend/storage.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace brakmoor::backend {

class PostgresStorage final : public Storage {
 public:
  static constexpr int kLatestSchema = 1;

  static std::unique_ptr<PostgresStorage> Open(const StorageOptions& options, std::string* error);
  ~PostgresStorage() override;

  int schemaVersion() const override { return schemaVersion_; }

  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  void Savepoint() override;
  void Release() override;
  void RollbackToSavepoint() noexcept override;
  void ProbeWrite() override;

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

  // One parameter of a statement, as text: a number is written out, a string must be valid
  // UTF-8 without NUL (see Storable).
  struct Param {
    Param(std::int64_t v) : text(std::to_string(v)) {}
    Param(std::string_view v) : text(v) {}
    std::string text;
  };
  enum class Sql : int;  // the prepared statements, in postgres_storage.cpp

 private:
  class Result;
  PostgresStorage() = default;
  void Connect();  // also again after a lost connection; throws StorageError
  void Simple(const char* sql);  // a statement without parameters or prepared form
  Result Run(Sql statement, std::initializer_list<Param> params);
  // Sends a statement in the pipeline without waiting for its answer.
  void Queue(Sql statement, std::initializer_list<Param> params);
  void QueueSimple(const char* sql);
  // Sends what waits in the pipeline and reads every answer; throws for the first that failed.
  void Drain();
  void DrainQuietly() noexcept;
  void Prepare(Sql statement, bool queued);
  [[noreturn]] void Fail(std::string_view what, const PGresult* result);
  int ReadSchemaVersion();
  void Migrate(int target);
  std::optional<PlayerRow> OnePlayer(Sql statement, std::string_view key);

  PGconn* conn_ = nullptr;
  std::string conninfo_;  // as given (it may hold a password: never shown)
  std::string shown_;  // the same without the password
  bool readOnly_ = false;
  bool inTransaction_ = false;  // between Begin and Commit or Rollback
  // The statements sent in the pipeline whose answers are not read yet: for each, the Sql it
  // prepares, or -1.
  std::vector<int> pendingKinds_;
  // A statement of this transaction failed in the pipeline: the transaction cannot commit.
  std::string pipelineFailure_;
  WriteFault pipelineFault_ = WriteFault::None;
  int schemaVersion_ = 0;
  std::uint64_t prepared_ = 0;  // a bit per Sql, on this connection
};

}  // namespace brakmoor::backend
