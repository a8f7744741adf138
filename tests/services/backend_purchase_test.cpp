// Gold packs bought through the purchase store: the backend credits a pack's gold once per
// signed receipt, and refuses a receipt presented again, forged, expired or for no pack.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "services/backend_fixture.h"
#include "services/signin/credentials.h"

namespace brakmoor {
namespace {

// Drives gold-pack redemption through the fixture's backend with receipts the tests sign
// themselves. Receipt builds a signed credential and Argument wraps it as the JSON argument of
// RedeemGoldPack; the tests then compare the outcome with the player's statistics. Each receipt
// gets a fresh random nonce, so two receipts for the same product and expiry are still different
// purchases. Presenting the same receipt twice therefore means reusing the returned string, not
// calling Receipt again.
std::string Receipt(const signin::SigningKey& key, const std::string& product, std::int64_t expires,
                    signin::Provider provider = signin::Provider::Store) {
  return signin::IssueCredential(key, {provider, product, expires, signin::RandomHex(16)});
}

std::string Argument(const std::string& receipt) { return R"({"receipt":")" + receipt + R"("})"; }

struct BackendPurchases : test::StoreTest {};

TEST_P(BackendPurchases, AReceiptCreditsItsPacksGoldOnceAndIsRefusedWhenPresentedAgain) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  f.Set(t, "UpdateGoldAmount", "goldAmount", 30);
  // The fixture's backend accepts store receipts signed with TestKey(9). The expiry is a point on
  // the fixture's clock, here 60 seconds ahead of it.
  const std::string receipt = Receipt(test::TestKey(9), "GoldPack2", f.now + 60'000);
  auto first = f.Call(t, "RedeemGoldPack", Argument(receipt));
  ASSERT_TRUE(first.ok()) << first.error().report;
  // The player starts with 30 gold and GoldPack2 adds 260, so the message gives the new total,
  // 290, and not the amount added.
  EXPECT_EQ((*first.value().functionResult)["messageValue"], "Gold set to 290");
  auto again = f.Call(t, "RedeemGoldPack", Argument(receipt));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, BackendErrorCode::ReusedCredentials);
  // Nor on another account.
  const std::string other = f.Ticket("other-device");
  EXPECT_EQ(f.Call(other, "RedeemGoldPack", Argument(receipt)).error().code, BackendErrorCode::ReusedCredentials);
  EXPECT_EQ(f.Stats(t), "Gold=290");
  EXPECT_EQ(f.Stats(other), "");
}

TEST_P(BackendPurchases, ReceiptsTheStoreDidNotSignForAPackAreRefusedAndChangeNothing) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  f.Set(t, "UpdateGoldAmount", "goldAmount", 30);
  struct Case {
    const char* name;
    std::string argument;
    BackendErrorCode code;
  };
  // Each row differs from a good receipt in one respect, so its code tells which check refused it.
  // GoldPack9 is properly signed and unexpired, yet is an invalid request and not a credential
  // error. The number 50 is refused for its JSON type, also as an invalid request.
  const Case cases[] = {
      {"signed with another key", Argument(Receipt(test::TestKey(8), "GoldPack0", f.now + 60'000)),
       BackendErrorCode::InvalidCredentials},
      {"a sign-in code, not a receipt",
       Argument(Receipt(test::TestKey(9), "GoldPack0", f.now + 60'000, signin::Provider::Google)),
       BackendErrorCode::InvalidCredentials},
      {"expired", Argument(Receipt(test::TestKey(9), "GoldPack0", f.now - 1)), BackendErrorCode::ExpiredCredentials},
      {"for no pack", Argument(Receipt(test::TestKey(9), "GoldPack9", f.now + 60'000)),
       BackendErrorCode::InvalidRequest},
      {"not a receipt at all", Argument("bm1.store.00"), BackendErrorCode::InvalidCredentials},
      {"a number", R"({"receipt":50})", BackendErrorCode::InvalidRequest},
  };
  for (const Case& c : cases) {
    auto r = f.Call(t, "RedeemGoldPack", c.argument);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().report;
  }
  // One look after the loop covers all the rows: a credit by any of them would have moved the
  // total from 30.
  EXPECT_EQ(f.Stats(t), "Gold=30");
}

TEST_P(BackendPurchases, WithoutAPurchaseKeyNothingIsCredited) {
  test::BackendFixture f{GetParam()};
  auto o = f.Options();
  o.purchaseKey = {};
  // Releases the fixture's backend before opening its replacement; with a plain assignment both
  // would be open while Open runs.
  f.core.reset();
  std::string error;
  f.core = backend::Backend::Open(o, &error);
  ASSERT_TRUE(f.core) << error;
  const std::string t = f.Ticket("device");
  // This receipt is signed with the key that the first test redeems with, so only the missing
  // purchase key can explain the refusal.
  auto r = f.Call(t, "RedeemGoldPack", Argument(Receipt(test::TestKey(9), "GoldPack0", f.now + 60'000)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, BackendErrorCode::InvalidCredentials);
}

// Two servers on one database (two nodes), each crediting receipts of one player at the same
// time: every pack counts, none is lost to the other's write.
TEST_P(BackendPurchases, ReceiptsCreditedAtOnceOnTwoCoresOfOneDatabaseAllCount) {
  test::BackendFixture f{GetParam()};
  const std::string first = f.Ticket("device");
  f.Set(first, "UpdateGoldAmount", "goldAmount", 30);
  std::string error;
  auto other = backend::Backend::Open(f.Options(), &error);
  ASSERT_TRUE(other) << error;
  // Signs in without creating an account, so this succeeds only if the second backend finds the
  // player that the first one made in the shared database.
  auto second = other->SignInByCustomIdentifier("device", false);
  ASSERT_TRUE(second.ok()) << second.error().report;
  constexpr int kEach = 25;
  // One list for each thread, so neither needs a lock. They are read only after both joins.
  std::vector<std::string> refusals[2];
  auto redeem = [&](backend::Backend& core, const std::string& ticket, std::vector<std::string>& out) {
    for (int i = 0; i < kEach; ++i) {
      auto r = core.CallServerFunction(ticket, "RedeemGoldPack",
                                       Argument(Receipt(test::TestKey(9), "GoldPack2", f.now + 60'000)), true);
      if (!r.ok()) out.push_back(r.error().report);
    }
  };
  // std::thread copies its arguments, so the backend, ticket and list go in reference wrappers.
  // All of them outlive the threads, which are joined below.
  std::thread a(redeem, std::ref(*f.core), std::cref(first), std::ref(refusals[0]));
  std::thread b(redeem, std::ref(*other), std::cref(second.value().sessionTicket), std::ref(refusals[1]));
  a.join();
  b.join();
  EXPECT_EQ(refusals[0], std::vector<std::string>{});
  EXPECT_EQ(refusals[1], std::vector<std::string>{});
  // 30 + 2 * 25 * 260 = 13030. A credit overwritten by the other backend would leave the total 260
  // short.
  EXPECT_EQ(f.Stats(first), "Gold=" + std::to_string(30 + 2 * kEach * 260));
}

BOTH_STORES(BackendPurchases);

}  // namespace
}  // namespace brakmoor
