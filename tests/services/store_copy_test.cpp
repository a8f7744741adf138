// Copying a SQLite backend into PostgreSQL: every row arrives, the copy is checked before it
// commits, the numbering of new rows goes on after the copied ones, and a second run changes
// nothing while a database holding other data is refused.
#include <gtest/gtest.h>

#include <string>

#include "services/backend/store_copy.h"
#include "services/backend_fixture.h"
#include "services/signin/credentials.h"

namespace brakmoor {
namespace {

struct StoreCopy : ::testing::Test {
  test::TestPostgres* pg = nullptr;
  void SetUp() override {
    std::string why;
    pg = test::TestPostgres::Shared(&why);
    if (!pg) GTEST_SKIP() << "PostgreSQL store NOT TESTED: " << why;
  }
  std::string NewDatabase() {
    std::string error;
    std::string url = pg->NewDatabase(&error);
    EXPECT_FALSE(url.empty()) << error;
    return url;
  }
};

std::string Receipt(const std::string& product, std::int64_t expires) {
  return signin::IssueCredential(test::TestKey(9), {signin::Provider::Store, product, expires, signin::RandomHex(16)});
}

TEST_F(StoreCopy, EveryRowArrivesAndTheCopiedBackendGoesOnWhereTheOldOneStopped) {
  test::BackendFixture source;  // SQLite
  const std::string a = source.Ticket("device-a"), b = source.Ticket("back\\slash-b");
  ASSERT_TRUE(source.core->UpdateDisplayName(a, "Alpha").ok());
  ASSERT_TRUE(source.core->UpdateDisplayName(b, "Bravo").ok());
  source.Set(a, "UpdateMulKills", "multiplayerKills", 40);
  source.Set(b, "UpdateMulKills", "multiplayerKills", 55);
  ASSERT_TRUE(source.core->AddFriend(a, {FriendIdKind::DisplayName, "bravo"}).ok());
  const std::string receipt = Receipt("GoldPack2", source.now + 60'000);
  ASSERT_TRUE(source.Call(a, "RedeemGoldPack", R"({"receipt":")" + receipt + "\"}").ok());
  const std::string sourceRows = source.Fingerprint();
  source.core.reset();

  const std::string url = NewDatabase();
  std::string error;
  auto copied = backend::CopyToPostgres(source.dir.path() / "backend.sqlite3", url, &error);
  ASSERT_TRUE(copied) << error;
  EXPECT_FALSE(copied->alreadyCopied);
  std::string counts;
  for (const auto& t : copied->tables) counts += t.table + "=" + std::to_string(t.rows) + " ";
  EXPECT_EQ(counts, "players=2 identities=2 statistics=3 events=3 friends=1 used_credentials=1 ");

  auto again = backend::CopyToPostgres(source.dir.path() / "backend.sqlite3", url, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_TRUE(again->alreadyCopied);

  test::BackendFixture copy{test::Store::PostgreSQL};
  copy.core.reset();
  copy.databaseUrl = url;
  copy.now = source.now;
  copy.Open();
  EXPECT_EQ(copy.Fingerprint(), sourceRows);
  const std::string a2 = copy.Ticket("device-a");
  EXPECT_EQ(copy.Stats(a2), "Gold=260 MultiplayerKills=40");
  auto friends = copy.core->ReadFriendList(a2, {});
  ASSERT_TRUE(friends.ok());
  ASSERT_EQ(friends.value().friends.size(), 1u);
  EXPECT_EQ(friends.value().friends[0].titleDisplayName, "Bravo");
  EXPECT_EQ(copy.Call(a2, "RedeemGoldPack", R"({"receipt":")" + receipt + "\"}").error().code,
            BackendErrorCode::ReusedCredentials);
  // New rows are numbered after the copied ones.
  const std::string c = copy.Ticket("device-c");
  ASSERT_TRUE(copy.core->AddFriend(c, {FriendIdKind::DisplayName, "alpha"}).ok());
  copy.Set(c, "UpdateMulKills", "multiplayerKills", 1);

  // The database holds more than the source now: a copy into it is refused and changes nothing.
  const std::string grown = copy.Fingerprint();
  EXPECT_FALSE(backend::CopyToPostgres(source.dir.path() / "backend.sqlite3", url, &error));
  EXPECT_NE(error.find("already holds other data"), std::string::npos) << error;
  EXPECT_EQ(copy.Fingerprint(), grown);
}

TEST_F(StoreCopy, ASourceThatCannotBeReadCopiesNothing) {
  test::TempDir empty;
  const std::string url = NewDatabase();
  std::string error;
  EXPECT_FALSE(backend::CopyToPostgres(empty.path() / "backend.sqlite3", url, &error));
  EXPECT_NE(error.find("no backend database at"), std::string::npos) << error;
}

}  // namespace
}  // namespace brakmoor
