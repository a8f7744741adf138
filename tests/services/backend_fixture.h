#pragma once
// A backend core on a real store (a SQLite file in a temporary folder, or a fresh database of
// the test process's own PostgreSQL server), with a clock the test moves and a fixed sign-in
// key. Tests of the core's rules run on both stores: TEST_P on a StoreTest, instantiated with
// BOTH_STORES.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "services/backend/backend_core.h"
#include "support/test_device.h"
#include "support/test_postgres.h"

namespace brakmoor::test {

// The same fill gives the same key, so a test can sign with the fixture's keys: 7 for sign-in, 9
// for purchases.
inline signin::SigningKey TestKey(std::uint8_t fill = 7) {
  return signin::SigningKey{std::vector<std::uint8_t>(32, fill)};
}

enum class Store { SQLite, PostgreSQL };

inline std::string StoreName(const ::testing::TestParamInfo<Store>& info) {
  return info.param == Store::SQLite ? "SQLite" : "PostgreSQL";
}

// Where PostgreSQL cannot run here, its cases are skipped, saying why (never passed quietly).
struct StoreTest : ::testing::TestWithParam<Store> {
  void SetUp() override {
    std::string why;
    if (GetParam() == Store::PostgreSQL && !TestPostgres::Shared(&why))
      GTEST_SKIP() << "PostgreSQL store NOT TESTED: " << why;
  }
};

#define BOTH_STORES(suite) \
  INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values(test::Store::SQLite, test::Store::PostgreSQL), test::StoreName)

struct BackendFixture {
  TempDir dir;
  std::int64_t now = 1'700'000'000'000;
  std::shared_ptr<backend::Backend> core;
  Store store;
  std::string databaseUrl;  // PostgreSQL's

  explicit BackendFixture(Store s = Store::SQLite) : store(s) {
    if (store == Store::PostgreSQL) {
      TestPostgres* pg = TestPostgres::Shared(nullptr);
      if (!pg) return;  // StoreTest skips the test
      std::string error;
      databaseUrl = pg->NewDatabase(&error);
      if (databaseUrl.empty()) {
        ADD_FAILURE() << "cannot make a test database: " << error;
        return;
      }
    }
    Open();
  }

  backend::BackendOptions Options(int schemaVersion = 0) {
    backend::BackendOptions o;
    o.databasePath = dir.path() / "backend.sqlite3";
    o.databaseUrl = databaseUrl;
    o.signinKey = TestKey();
    o.purchaseKey = TestKey(9);
    o.clock = [this] { return now; };
    o.schemaVersion = schemaVersion;
    return o;
  }
  void Open(int schemaVersion = 0) {
    core.reset();
    std::string error;
    core = backend::Backend::Open(Options(schemaVersion), &error);
    ASSERT_TRUE(core) << error;
  }

  // Starts again from no database at all.
  void OpenEmpty(int schemaVersion) {
    core.reset();
    // SQLite may keep "-wal" and "-shm" files beside the database; they go too, so nothing old
    // meets the new file. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(dir.path() / (std::string("backend.sqlite3") + suffix));
    Open(schemaVersion);
  }

  // Signs in (creating the account) and returns the ticket.
  std::string Ticket(const std::string& customId) {
    auto r = core->SignInByCustomIdentifier(customId, true);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().report);
    return r.ok() ? r.value().sessionTicket : std::string();
  }
  std::string PlayerId(const std::string& customId) {
    // Does not create accounts: an unknown identifier fails the check and gives an empty string.
    auto r = core->SignInByCustomIdentifier(customId, false);
    EXPECT_TRUE(r.ok());
    return r.ok() ? r.value().login.playerId : std::string();
  }

  backend::Outcome<ServerFunctionResult> Call(const std::string& ticket, const std::string& function,
                                               const std::string& argument, bool recordEvent = true) {
    // The argument is raw text, so tests can send broken JSON as well.
    return core->CallServerFunction(ticket, function, argument, recordEvent);
  }
  void Set(const std::string& ticket, const std::string& function, const std::string& member, std::int64_t value) {
    auto r = Call(ticket, function, "{\"" + member + "\":" + std::to_string(value) + "}");
    ASSERT_TRUE(r.ok()) << r.error().report;
  }

  // name=value pairs of the player's statistics, in the order the backend returns them.
  std::string Stats(const std::string& ticket) {
    auto r = core->ReadPlayerStatistics(ticket);
    if (!r.ok()) return "error: " + r.error().report;
    std::string out;
    for (const auto& s : r.value().statistics)
      out += (out.empty() ? "" : " ") + s.statisticName + "=" + std::to_string(s.value);
    return out;
  }

  // The store on a connection of its own (the operator tools' way when read-only).
  std::unique_ptr<backend::Storage> OpenStorage(bool readOnly) {
    std::string error;
    backend::StorageOptions o;
    o.path = dir.path() / "backend.sqlite3";
    o.readOnly = readOnly;
    o.databaseUrl = databaseUrl;
    auto storage = backend::Storage::Open(o, &error);
    EXPECT_TRUE(storage) << error;
    return storage;
  }

  // Runs SQL on the database through a connection of its own, behind the core's back.
  void ExecBehind(const std::string& sql) {
    if (store == Store::PostgreSQL) {
      PGconn* c = PQconnectdb(databaseUrl.c_str());
      PGresult* r = PQexec(c, sql.c_str());
      EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
      PQclear(r);
      PQfinish(c);
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "backend.sqlite3").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  static constexpr const char* kTables[] = {"players", "identities", "statistics", "events", "friends",
                                            "used_credentials"};

  // Everything committed to the database, read through a connection of its own.
  std::string Fingerprint() {
    if (store == Store::PostgreSQL) return PostgresFingerprint();
    sqlite3* db = nullptr;
    const auto path = dir.path() / "backend.sqlite3";
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string out;
    for (const char* table : kTables) {
      out += std::string("[") + table + "]";
      const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1, 2";
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const auto* t = sqlite3_column_text(st, c);
          out += t ? reinterpret_cast<const char*>(t) : "NULL";
          out += '|';
        }
        out += '\n';
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }

  std::string PostgresFingerprint() {
    PGconn* c = PQconnectdb(databaseUrl.c_str());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    std::string out;
    for (const char* table : kTables) {
      out += std::string("[") + table + "]";
      PGresult* r = PQexec(c, (std::string("SELECT * FROM ") + table + " ORDER BY 1, 2").c_str());
      EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
      for (int row = 0; row < PQntuples(r); ++row) {
        for (int col = 0; col < PQnfields(r); ++col) {
          out += PQgetisnull(r, row, col) ? "NULL" : PQgetvalue(r, row, col);
          out += '|';
        }
        out += '\n';
      }
      PQclear(r);
    }
    PQfinish(c);
    return out;
  }
};

}  // namespace brakmoor::test
