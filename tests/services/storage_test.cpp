// What the stores add below the core's rules: connection strings that never show a password,
// keys a store cannot hold, and PostgreSQL's schema versions and lost connections.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "services/backend/postgres_storage.h"
#include "services/backend/storage.h"
#include "services/backend_fixture.h"

namespace brakmoor {
namespace {

TEST(StorageUrls, APasswordNeverShows) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://brakmoor:s3cret@db.example:5432/game", "postgresql://brakmoor:***@db.example:5432/game"},
      {"postgres://u:p%40ss@h/d?sslmode=require", "postgres://u:***@h/d?sslmode=require"},
      {"postgresql://brakmoor@127.0.0.1:5432/game", "postgresql://brakmoor@127.0.0.1:5432/game"},
      {"postgresql://h/d?user=u&password=s3cret&sslmode=require", "postgresql://h/d?user=u&password=***&sslmode=require"},
      {"host=h user=u password=s3cret dbname=d", "host=h user=u password=*** dbname=d"},
      {"host=h password='s3 \\' cret' dbname=d", "host=h password=*** dbname=d"},
      {"host=h dbname=d", "host=h dbname=d"},
  };
  for (const auto& [given, shown] : cases) EXPECT_EQ(backend::RedactedUrl(given), shown) << given;
}

// A lookup by a key no store can hold (a NUL inside, bytes that are not UTF-8) finds nothing:
// it never matches the player whose key it starts with.
struct StoreKeys : test::StoreTest {};

TEST_P(StoreKeys, KeysThatCannotBeStoredFindNoPlayer) {
  test::BackendFixture f{GetParam()};
  const std::string me = f.Ticket("me");
  f.Ticket("other-device");
  const std::string other = f.PlayerId("other-device");
  ASSERT_TRUE(f.core->UpdateDisplayName(f.Ticket("named"), "Named").ok());
  const std::string before = f.Fingerprint();
  const std::pair<FriendIdKind, std::string> cases[] = {
      {FriendIdKind::PlayerId, other + std::string("\0X", 2)},
      {FriendIdKind::PlayerId, other + "\xff"},
      {FriendIdKind::DisplayName, std::string("named\0", 6)},
      {FriendIdKind::Email, "a@b\xc3"},
  };
  for (const auto& [kind, id] : cases) {
    auto r = f.core->AddFriend(me, {kind, id});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, BackendErrorCode::PlayerNotFound) << r.error().report;
  }
  EXPECT_EQ(f.Fingerprint(), before);
}

BOTH_STORES(StoreKeys);

struct PostgresStore : ::testing::Test {
  test::TestPostgres* pg = nullptr;
  void SetUp() override {
    std::string why;
    pg = test::TestPostgres::Shared(&why);
    if (!pg) GTEST_SKIP() << "PostgreSQL store NOT TESTED: " << why;
  }
  // The same database with a password in its connection string (the test server trusts
  // loopback, so any password serves).
  static std::string WithPassword(const std::string& url) {
    return "postgresql://brakmoor:s3cret@" + url.substr(std::string("postgresql://brakmoor@").size());
  }
};

TEST_F(PostgresStore, ASchemaIsMadeOnceAndANewerOneIsRefusedWithoutShowingThePassword) {
  test::BackendFixture f{test::Store::PostgreSQL};
  f.Set(f.Ticket("device"), "UpdateGoldAmount", "goldAmount", 12);
  // A second node opening the migrated database changes nothing and sees the player.
  auto second = f.OpenStorage(false);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->schemaVersion(), backend::PostgresStorage::kLatestSchema);
  EXPECT_EQ(second->Players().size(), 1u);
  second.reset();

  PGconn* c = PQconnectdb(f.databaseUrl.c_str());
  PQclear(PQexec(c, "UPDATE schema_version SET version = 99"));
  PQfinish(c);
  f.core.reset();
  auto options = f.Options();
  options.databaseUrl = WithPassword(f.databaseUrl);
  std::string error;
  EXPECT_FALSE(backend::Backend::Open(options, &error));
  EXPECT_NE(error.find("schema version 99, newer than this build knows"), std::string::npos) << error;
  EXPECT_NE(error.find("brakmoor:***@"), std::string::npos) << error;
  EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

TEST_F(PostgresStore, ADatabaseThatDoesNotAnswerIsRefusedWithoutShowingThePassword) {
  backend::StorageOptions o;
  // No server has its socket in a folder that does not exist.
  o.databaseUrl = "postgresql://brakmoor:s3cret@/brakmoor?host=/nonexistent&connect_timeout=2";
  std::string error;
  EXPECT_FALSE(backend::Storage::Open(o, &error));
  EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
  EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

TEST_F(PostgresStore, WhileTheDatabaseIsDownCallsFailWholeAndOnceItIsBackTheyWorkAgain) {
  test::BackendFixture f{test::Store::PostgreSQL};
  const std::string t = f.Ticket("device");
  f.Set(t, "UpdateGoldAmount", "goldAmount", 10);

  ASSERT_TRUE(pg->Stop(true));  // as a crash would
  auto write = f.Call(t, "UpdateGoldAmount", R"({"goldAmount":20})");
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.error().code, BackendErrorCode::ServiceUnavailable);
  EXPECT_EQ(f.core->writeHealth().fault(), backend::WriteFault::Unreachable);
  EXPECT_EQ(f.core->ReadPlayerStatistics(t).error().code, BackendErrorCode::ServiceUnavailable);

  ASSERT_TRUE(pg->Start());
  EXPECT_EQ(f.Stats(t), "Gold=10") << "the refused write left nothing behind";
  f.Set(t, "UpdateGoldAmount", "goldAmount", 30);
  EXPECT_EQ(f.Stats(t), "Gold=30");
  EXPECT_EQ(f.core->writeHealth().fault(), backend::WriteFault::None);
}

}  // namespace
}  // namespace brakmoor
