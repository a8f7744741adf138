// The hub's statistic families and engagement counters against the embedded backend.
#include <gtest/gtest.h>

#include "services/backend/embedded_client.h"
#include "services/backend_fixture.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/save_records.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Runs the GameManager hub and the engagement counters against an in-process backend, with a fresh
// signed-in player for each test. A test seeds the backend through Backend(), which uses the
// player's ticket and so leaves the hub's mirrors untouched, then makes a hub call and advances
// frames to let the results arrive. It then compares up to three places: the hub's fields, the
// backend's stored value and the purchase record on disk. Frame counts matter, because many checks
// look at a state between a send and its read-back.
struct Families : ::testing::Test {
  test::BackendFixture backend;
  test::TestDevice t;
  std::shared_ptr<EmbeddedBackendClient> client;
  GameManager* hub = nullptr;
  std::string ticket;  // the same player, for setting values behind the game's back

  void SetUp() override {
    client = std::make_shared<EmbeddedBackendClient>(*t.device, backend.core);
    t.device->Provide<BackendClient>(client);
    hub = &t.world().CreateObject("GameManager").Attach<GameManager>();
    bool done = false;
    // The callback captures a local by reference, so it has to run before SetUp returns. With no
    // error callback, a failed sign-in shows up only as done staying false, and the fatal assert
    // then makes googletest skip the test body.
    client->SignInByCustomIdentifier("device-1", true, [&](const LoginResult&) { done = true; }, nullptr);
    t.Frames(2);
    ASSERT_TRUE(done);
    ticket = backend.Ticket("device-1");
    hub->GettingData = false;  // no full read in flight unless a test starts one
  }
  void Backend(const char* function, const char* argument, int value) {
    backend.Set(ticket, function, argument, value);
  }
  // Returns 0 both for a statistic the player lacks and for one stored as 0, so a check against 0
  // cannot tell the two apart.
  int BackendValue(const std::string& statistic) {
    auto r = backend.core->ReadPlayerStatistics(ticket);
    for (const auto& s : r.value().statistics)
      if (s.statisticName == statistic) return s.value;
    return 0;
  }
  // The purchase record as the file holds it.
  PurchaseData PurchaseFile() {
    // An empty load result becomes a default record, so a false flag alone does not prove that a
    // file exists.
    auto r = PurchaseValidation::LoadPurchaseData(*hub);
    return r.value_or(PurchaseData{});
  }
};

TEST_F(Families, ANewPlayerReadsAllZerosAndTheReadClearsGettingData) {
  hub->GoldAmount = 7;  // a stale value: the read finds nothing to replace it with
  hub->GetStatistics();
  EXPECT_TRUE(hub->GettingData);
  t.Frames(2);
  EXPECT_FALSE(hub->GettingData);
  EXPECT_TRUE(t.log().Contains("user get statistics"));
  EXPECT_EQ(hub->GoldAmount, 7);
  EXPECT_EQ(hub->DiamondAmount + hub->MulRank + hub->Swat + hub->smgmk1Purchased, 0);
}

TEST_F(Families, TheFullReadFillsEveryMirrorByExactName) {
  int value = 1;
  // Consecutive values give every family a different number, so two swapped mirrors would fail.
  // The checking loop counts again from 1 and relies on the table keeping its order.
  for (const auto& f : StatisticFamilies()) Backend(f.function, f.argument, value++);
  Backend("UpdateGameCounter", "gameCounter", 99);  // not a family: left to sign-in
  hub->GetStatistics();
  t.Frames(2);
  value = 1;
  for (const auto& f : StatisticFamilies()) EXPECT_EQ(hub->*f.mirror, value++) << f.statistic;
  EXPECT_EQ(hub->MulRank, BackendValue("MultiplayerRank"));
  EXPECT_EQ(hub->GameCounter, 0);
}

TEST_F(Families, EverySendSetsItsStatisticAndTheMirrorFollowsTheReadBack) {
  for (const auto& f : StatisticFamilies()) {
    SCOPED_TRACE(f.statistic);
    const int before = hub->*f.mirror;
    // Adding the enum value to 40 gives each family its own number, so a send that reached another
    // family's statistic would be noticed.
    hub->SendStatistic(f.stat, 40 + static_cast<int>(f.stat));
    EXPECT_EQ(hub->*f.mirror, before);  // only the read-back moves it
    EXPECT_EQ(hub->purchasing, f.kind != FamilyKind::Plain);
    t.Frames(3);
    EXPECT_EQ(BackendValue(f.statistic), 40 + static_cast<int>(f.stat));
    EXPECT_EQ(hub->*f.mirror, 40 + static_cast<int>(f.stat));
    // The flag must be down again before the next round, or the check made right after a Plain
    // family's send would fail.
    EXPECT_FALSE(hub->purchasing);
  }
}

TEST_F(Families, BuyingAKnifeWithFiveOwned) {
  Backend("UpdateKnifeAmount", "knifeAmount", 5);
  Backend("UpdateGoldAmount", "goldAmount", 100);
  hub->GetStatistics();
  t.Frames(2);
  // The index must be set before the gold is sent, since the gold result uses it to pick the item
  // to grant.
  hub->purchaseIndex = 5;
  hub->SetGoldAmount(hub->GoldAmount - hub->knifeGold);
  t.Frames(1);  // the gold result: the knife is pending, on disk too, and its update sent
  EXPECT_TRUE(hub->knifePurchase);
  // Five owned plus the one being bought. The full read above matters here, as it brings the five
  // into the hub's mirror.
  EXPECT_EQ(hub->knifeVerifyAmount, 6);
  EXPECT_TRUE(PurchaseFile().knifePurchase);
  // Once the knife update has gone through, the pending flag is cleared in memory and on disk, and
  // the verify amount returns to 0.
  t.Frames(3);
  EXPECT_FALSE(hub->knifePurchase);
  EXPECT_EQ(hub->knifeVerifyAmount, 0);
  EXPECT_FALSE(PurchaseFile().knifePurchase);
  EXPECT_EQ(hub->KnifeAmount, 6);
  EXPECT_EQ(hub->purchaseIndex, 5);  // kept after the purchase
}

TEST_F(Families, ARefusedSwatIsResentAfterEveryErrorAndStaysPendingOnDisk) {
  Backend("UpdateGoldAmount", "goldAmount", 100);
  // Three sends are refused and the fourth is accepted, which is why three error lines are
  // expected at the end.
  client->FailNextCalls("UpdateSwat", 3);
  hub->purchaseIndex = 1;
  hub->SetGoldAmount(75);
  t.Frames(2);
  EXPECT_TRUE(hub->swatPurchase);
  EXPECT_TRUE(PurchaseFile().swatPurchase);
  EXPECT_FALSE(PurchaseFile().swatVerify);
  EXPECT_TRUE(t.log().Contains("True"));  // the pending flag, written before the send
  t.Frames(6);
  // Success is recorded in swatVerify while swatPurchase stays set, unlike the knife, whose
  // pending flag is cleared.
  EXPECT_TRUE(PurchaseFile().swatVerify);
  EXPECT_TRUE(hub->swatPurchase);
  EXPECT_EQ(BackendValue("Swat"), 1);
  EXPECT_EQ(hub->Swat, 1);
  std::size_t errors = 0;
  for (const auto& l : t.log().lines()) errors += l.level == LogLevel::Error;
  EXPECT_EQ(errors, 3u);
}

TEST_F(Families, AFailedGoldPaymentGrantsNothing) {
  Backend("UpdateGoldAmount", "goldAmount", 100);
  client->FailNextCalls("UpdateGoldAmount", 1);
  // Index 2 selects SwatGuy, so both its pending flag and its backend value are checked to show
  // that nothing was granted.
  hub->purchaseIndex = 2;
  hub->SetGoldAmount(65);
  t.Frames(3);
  EXPECT_FALSE(hub->swatGuyPurchase);
  EXPECT_FALSE(hub->purchasing);
  EXPECT_EQ(BackendValue("Gold"), 100);  // no pending gold purchase: not re-sent
  EXPECT_EQ(BackendValue("SwatGuy"), 0);
}

TEST_F(Families, ASecondPaymentBeforeTheReadBackStartsFromTheOldMirror) {
  Backend("UpdateGoldAmount", "goldAmount", 100);
  hub->GetStatistics();
  t.Frames(2);
  client->SetLatency(0.5);
  // Index 0 belongs to no family, so these payments move gold without granting an item.
  hub->purchaseIndex = 0;
  hub->SetGoldAmount(hub->GoldAmount - 10);
  t.Frames(1);
  hub->SetGoldAmount(hub->GoldAmount - 10);  // the mirror still says 100
  // Enough frames to outlast the added latency for both sends and their read-backs. Each send
  // carries the finished amount, 100 - 10 = 90, not a difference.
  t.Frames(80);
  EXPECT_EQ(BackendValue("Gold"), 90);
  EXPECT_EQ(hub->GoldAmount, 90);
}

TEST_F(Families, AFailedConsumableSendIsResentOnlyWhileItsPurchaseIsPending) {
  // The count a level writes back is not a purchase: a failure keeps the backend's count,
  // rather than sending the verify amount (0) in its place.
  Backend("UpdateKnifeAmount", "knifeAmount", 5);
  client->FailNextCalls("UpdateKnifeAmount", 1);
  hub->SetKnifeAmount(3);
  t.Frames(4);
  EXPECT_EQ(BackendValue("Knife"), 5);
  EXPECT_FALSE(hub->purchasing);
  // A pending purchase is sent again with its verify amount until it goes through.
  hub->knifePurchase = true;
  hub->knifeVerifyAmount = 6;
  // Two refusals, then the third send stores 6 and the pending flag drops.
  client->FailNextCalls("UpdateKnifeAmount", 2);
  hub->SetKnifeAmount(6);
  t.Frames(6);
  EXPECT_EQ(BackendValue("Knife"), 6);
  EXPECT_FALSE(hub->knifePurchase);
}

TEST_F(Families, APlainFailureIsLoggedAndNotResent) {
  client->FailNextCalls("UpdateCampKills", 1);
  hub->SetCampKills(4);
  t.Frames(3);
  EXPECT_EQ(BackendValue("CampKills"), 0);
  EXPECT_EQ(hub->CampKills, 0);
  // Fatal on purpose: calling back() on an empty list is undefined behaviour.
  ASSERT_FALSE(t.log().lines().empty());
  EXPECT_EQ(t.log().lines().back().level, LogLevel::Error);
}

TEST_F(Families, TheFullReadIsRetriedUntilItWorks) {
  Backend("UpdateDiamondAmount", "diamondAmount", 300);
  client->FailStatisticsReads(3);
  hub->GetStatistics();
  t.Frames(3);
  // GettingData stays up across the failed reads, so it marks the whole retry sequence and not a
  // single request.
  EXPECT_TRUE(hub->GettingData);
  t.Frames(2);
  EXPECT_FALSE(hub->GettingData);
  EXPECT_EQ(hub->DiamondAmount, 300);
}

TEST_F(Families, PurchaseIndexTable) {
  struct Case {
    int index;
    Stat stat;
  };
  const Case cases[] = {{1, Stat::Swat},    {3, Stat::GasMask}, {4, Stat::Medicine},
                        {7, Stat::Bazooka}, {8, Stat::m4oa3},   {10, Stat::ar15},
                        {16, Stat::modernassaultrifle}, {22, Stat::smgmk1}};
  // The lookup returns a pointer that is dereferenced here, so each row must hold an index that
  // has a family. The streamed index names the failing row.
  for (const auto& c : cases) EXPECT_EQ(FamilyForPurchaseIndex(c.index)->stat, c.stat) << c.index;
  EXPECT_EQ(FamilyForPurchaseIndex(0), nullptr);
  EXPECT_EQ(FamilyForPurchaseIndex(23), nullptr);
  EXPECT_EQ(FamilyByStatistic("gold"), nullptr);  // names are exact
}

TEST_F(Families, EngagementCountersAddOneOrTen) {
  auto& engagement = t.world().CreateObject("Engagement").Attach<PlayerEngagement>();
  engagement.SetCampaignSurvival(hub->VisitCampSurv + 1);  // Campaign tab
  // Each new value is computed from the mirror, so the read-back must land before the next call: 0
  // + 1 = 1, 1 + 1 = 2, 2 + 10 = 12.
  t.Frames(3);
  engagement.SetCampaignSurvival(hub->VisitCampSurv + 1);  // again
  t.Frames(3);
  engagement.SetCampaignSurvival(hub->VisitCampSurv + 10);  // Survival tab
  t.Frames(3);
  EXPECT_EQ(BackendValue("VISITCampaignSurvival"), 12);
  EXPECT_EQ(hub->VisitCampSurv, 12);
}

TEST_F(Families, AFailedEngagementSendChangesAndLogsNothing) {
  auto& engagement = t.world().CreateObject("Engagement").Attach<PlayerEngagement>();
  client->FailNextCalls("UpdateStoreWeapon", 1);
  // Drops the lines logged during set-up, so the empty log at the end speaks for the failed send
  // alone.
  t.log().Clear();
  engagement.SetStoreWeapon(hub->VisitStoreWep + 1);
  t.Frames(3);
  EXPECT_EQ(hub->VisitStoreWep, 0);
  EXPECT_TRUE(t.log().lines().empty());
}

TEST_F(Families, OneEngagementInstanceUntilItsSceneIsGone) {
  auto& first = t.world().CreateObject("A").Attach<PlayerEngagement>();
  // The test keeps the scene object and not the second component, because that component is
  // removed while its object lives on.
  SceneObject& b = t.world().CreateObject("B");
  b.Attach<PlayerEngagement>();
  t.Frames(1);
  EXPECT_EQ(PlayerEngagement::Instance(), &first);
  EXPECT_EQ(b.FindComponent<PlayerEngagement>(), nullptr);
  t.world().Destroy(first.sceneObject());
  // The destruction needs a frame to take effect before a new component can become the instance.
  // The reference first must not be used after this.
  t.Frames(1);
  auto& next = t.world().CreateObject("C").Attach<PlayerEngagement>();
  EXPECT_EQ(PlayerEngagement::Instance(), &next);
}

}  // namespace
}  // namespace brakmoor
