// The rifle catalogue is wired to the right statistic, price, purchase index and hub member
// of each rifle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "platform/world.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct RifleCatalogue : ::testing::Test {
  test::TestDevice t;
  GameManager* hub = nullptr;
  void SetUp() override {
    hub = &t.world().CreateObject("GameManager").Attach<GameManager>();
    t.Frames(1);
  }
};

TEST_F(RifleCatalogue, EachRowNamesItsOwnStatisticAndPurchaseIndex) {
  for (int i = 1; i < kRifleCount; ++i) {
    const RifleRow& row = *RifleRowOf(i);
    const StatisticFamily& family = FamilyOf(row.stat);
    EXPECT_EQ(std::string(family.statistic), Lower(row.name) + "purchase") << row.name;
    EXPECT_EQ(PurchaseIndexOf(row.stat), row.purchaseIndex) << row.name;
    // An index of 0 is left out of the reverse lookup; a non-zero one must lead back to the very
    // same family object, not just an equal one.
    if (row.purchaseIndex != 0) {
      EXPECT_EQ(FamilyForPurchaseIndex(row.purchaseIndex), &family) << row.name;
    }
  }
  // The gold-paid rifles run 10 (ar15) to 22 (smgmk1) in weapon-index order.
  for (int i = 4; i < kRifleCount; ++i) {
    EXPECT_EQ(RifleRowOf(i)->currency, Currency::Gold) << i;
    // For example rifle 4 has index 10 and rifle 16, the last, has 22.
    EXPECT_EQ(RifleRowOf(i)->purchaseIndex, i + 6) << i;
  }
  EXPECT_EQ(RifleRowOf(-1), nullptr);
  EXPECT_EQ(RifleRowOf(kRifleCount), nullptr);
}

TEST_F(RifleCatalogue, OwnershipPriceAndStatsReadTheRiflesOwnHubFields) {
  hub->LoadAllPriceData();
  hub->LoadWeaponAk101Data();
  // In weapon-index order: 900 is rifle 0 at level 1, and from rifle 4 on the price is ten times
  // the index, 40 up to 160.
  const std::int32_t prices[kRifleCount] = {900, 1500, 3600, 7200, 40,  50,  60,  70, 80,
                                            90,  100,  110,  120,  130, 140, 150, 160};
  for (int i = 0; i < kRifleCount; ++i) {
    const RifleRow& row = *RifleRowOf(i);
    std::invoke(row.load, *hub);  // not (hub->*row.load)(): GCC 12 -fsanitize=alignment misreads that here
    EXPECT_EQ(PriceOf(*hub, i), prices[i]) << row.name;
    // Rifle 0 takes its numbers from its level, here level 1 with damage 30 and 9 rounds, so its
    // row is not what is compared.
    EXPECT_EQ(StatsOf(*hub, i).damage, i == 0 ? 30 : row.damage) << row.name;
    EXPECT_EQ(StatsOf(*hub, i).clipSize, i == 0 ? 9 : row.clipSize) << row.name;
    if (i == 0) continue;
    // Owning this rifle owns no other.
    std::int32_t& mirror = hub->*FamilyOf(row.stat).mirror;
    // Set for one rifle at a time and put back to 0 below; otherwise the next pass would find two
    // rifles owned and the j == i check would fail.
    mirror = 1;
    for (int j = 1; j < kRifleCount; ++j) EXPECT_EQ(Owned(*hub, j), j == i) << row.name << " / " << j;
    mirror = 0;
  }
  // Rifle 0 is owned while the mirrors of the others are back at 0.
  EXPECT_TRUE(Owned(*hub, 0));
}

}  // namespace
}  // namespace brakmoor
