// Gold packs bought through the purchase store: the backend credits a pack's gold once per
// signed receipt, and refuses a receipt presented again, forged, expired or for no pack.
#include <gtest/gtest.h>

#include <string>

#include "services/backend_fixture.h"
#include "services/signin/credentials.h"

namespace brakmoor {
namespace {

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
  const std::string receipt = Receipt(test::TestKey(9), "GoldPack2", f.now + 60'000);
  auto first = f.Call(t, "RedeemGoldPack", Argument(receipt));
  ASSERT_TRUE(first.ok()) << first.error().report;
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
  EXPECT_EQ(f.Stats(t), "Gold=30");
}

TEST_P(BackendPurchases, WithoutAPurchaseKeyNothingIsCredited) {
  test::BackendFixture f{GetParam()};
  auto o = f.Options();
  o.purchaseKey = {};
  f.core.reset();
  std::string error;
  f.core = backend::Backend::Open(o, &error);
  ASSERT_TRUE(f.core) << error;
  const std::string t = f.Ticket("device");
  auto r = f.Call(t, "RedeemGoldPack", Argument(Receipt(test::TestKey(9), "GoldPack0", f.now + 60'000)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, BackendErrorCode::InvalidCredentials);
}

BOTH_STORES(BackendPurchases);

}  // namespace
}  // namespace brakmoor
