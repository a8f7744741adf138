/*
 * Checks the hub against a device booted from the game's scene catalogue: what its start step
 * sets, the line it logs on each frame while GettingData is true, and that GameManager::Instance()
 * keeps naming the first hub when its scene is loaded again. Boot and scene loads only take full
 * effect as frames run, so each test advances frames before it looks. The last test uses two
 * devices in one process, because the instance belongs to the device in scope.
 */
#include <gtest/gtest.h>

#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct HubFixture : ::testing::Test {
  test::TestDevice t{test::GameCatalog(), 1.0f / 60, 1};
  void SetUp() override { t.device->Boot(); }
};

TEST_F(HubFixture, StartStepSetsItsValues) {
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  // A value that the start step must overwrite, so the 0 below cannot be left over from before it.
  gm->purchaseIndex = 9;
  t.Frames(1);
  EXPECT_EQ(gm->purchaseIndex, 0);
  EXPECT_TRUE(gm->GettingData);
  EXPECT_EQ(gm->equippedWeapon, (std::vector<std::int32_t>{0, 0, 0}));
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(gm->CampaignUnlocks(c), std::vector<bool>(6, false));
    EXPECT_EQ(gm->SurvivalUnlocks(c), std::vector<bool>(6, false));
  }
  // A fresh profile: no currency, no consumables, no character or rifle beyond the first.
  EXPECT_EQ(gm->GoldAmount + gm->DiamondAmount + gm->MedAmount + gm->KnifeAmount + gm->GrenadeAmount +
                gm->BazookaAmount + gm->Swat + gm->GasMask + gm->SwatGuy + gm->ak102Purchased,
            0);
}

TEST_F(HubFixture, LogsGettingDataEveryFrameWhileTheReadIsInFlight) {
  t.Frames(5);
  EXPECT_EQ(t.log().Count("Getting Data: True"), 5u);
  GameManager::Instance()->GettingData = false;
  t.Frames(5);
  EXPECT_EQ(t.log().Count("Getting Data: True"), 5u);
}

TEST_F(HubFixture, LoadingTheFirstSceneAgainKeepsTheFirstHubAndDestroysTheCopy) {
  t.Frames(1);
  GameManager* first = GameManager::Instance();
  first->GoldAmount = 120;
  first->displayName = "Rook";
  first->GettingData = true;
  auto menu = t.device->scenes().LoadInBackground(1);
  t.Frames(3);
  ASSERT_TRUE(menu->isDone);
  EXPECT_EQ(GameManager::Instance(), first);
  auto again = t.device->scenes().LoadInBackground(0);
  t.Frames(3);
  ASSERT_TRUE(again->isDone);
  // Only the next two frames count: a surviving copy that also logged would make more than 2
  // lines.
  t.log().Clear();
  t.Frames(2);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_EQ(first->GoldAmount, 120);
  EXPECT_EQ(first->displayName, "Rook");
  EXPECT_EQ(t.world().FindAllInWorld<GameManager>().size(), 1u);
  EXPECT_EQ(t.log().Count("Getting Data: True"), 2u);  // one hub, one line a frame
}

TEST(HubInstance, IsPerDeviceAndNoneOnceDestroyed) {
  test::TestDevice a{test::GameCatalog()}, b{test::GameCatalog()};
  GameManager* hubA;
  {
    DeviceScope s(*a.device);
    a.device->Boot();
    hubA = GameManager::Instance();
  }
  // hubA still exists here but belongs to the other device, so this one starts with no instance.
  DeviceScope s(*b.device);
  EXPECT_EQ(GameManager::Instance(), nullptr);
  b.device->Boot();
  EXPECT_NE(GameManager::Instance(), hubA);
  b.world().Destroy(GameManager::Instance()->sceneObject());
  b.Frames(1);
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

}  // namespace
}  // namespace brakmoor
