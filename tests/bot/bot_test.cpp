// The bot from the first scene to the menu and through levels, on the embedded services and
// the real scenes: the next level to play and the chapter card it sits on, consumables bought
// with the gold there is, a lost level reported and played again, the watchdogs; and the
// report's line and JSON.
#include "bot/bot.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "combat/player/player_health.h"
#include "menu/player_inventory_ui.h"
#include "platform/clients/room_client.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/ui/input.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

TEST(BotReport, OneLineForPeopleAndTheSameAsJson) {
  const std::vector<LevelReport> reports = {
      {"Level1.1", true, {1, 2, 3}, 760, 6, 9, 48.234, 0.3141},
      {"Level2.4.1", false, {}, 0, 3, 1, 17.0, 0.05},
  };
  EXPECT_EQ(ReportLine(reports[0]),
            "Level1.1    won   missions 1,2,3  diamonds 760  kills 6  headshots 9  game 48.2 s  wall 0.31 s");
  EXPECT_EQ(ReportLine(reports[1]),
            "Level2.4.1  lost  missions -      diamonds 0  kills 3  headshots 1  game 17.0 s  wall 0.05 s");
  const auto json = nlohmann::json::parse(ReportJson(reports));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["level"], "Level1.1");
  EXPECT_EQ(json[0]["result"], "won");
  EXPECT_EQ(json[0]["missions"], nlohmann::json::array({1, 2, 3}));
  EXPECT_EQ(json[0]["diamonds"], 760);
  EXPECT_EQ(json[0]["kills"], 6);
  EXPECT_EQ(json[0]["headshots"], 9);
  EXPECT_DOUBLE_EQ(json[0]["gameSeconds"].get<double>(), 48.23);
  EXPECT_DOUBLE_EQ(json[0]["wallSeconds"].get<double>(), 0.314);
  EXPECT_EQ(json[1]["result"], "lost");
  EXPECT_TRUE(json[1]["missions"].empty());
}

// A device booted on the embedded services (or on none), and the bot stepped before each frame.
struct BotRun : ::testing::Test {
  std::unique_ptr<test::TestDevice> t = std::make_unique<test::TestDevice>(test::GameCatalog());
  std::unique_ptr<Bot> bot;

  Device& device() { return *t->device; }
  World& world() { return t->world(); }
  // A new device on a fresh data folder.
  void Fresh() {
    bot.reset();
    t.reset();
    t = std::make_unique<test::TestDevice>(test::GameCatalog());
  }
  GameManager* Hub() { return GameManager::Instance(); }

  void Boot(bool services = true) {
    if (services) {
      std::string error;
      ASSERT_TRUE(test::WireTestServices(*t, &error)) << error;
    }
    device().Boot();
  }
  // Frames without the bot until the menu is up with its statistics and room connection.
  void ReachMenu() {
    for (int i = 0; i < 600; ++i) {
      const RoomClient* rooms = device().FindSubsystem<RoomClient>();
      const auto* ui = world().FindFirstInWorld<PlayerInventoryUI>();
      if (ui && ui->makeStartupConnection && rooms && rooms->IsReady()) return;
      t->Frames(1);
    }
    FAIL() << "no menu";
  }
  void Start(Bot::Options o) { bot = std::make_unique<Bot>(device(), o); }
  // Steps the bot and the frames until it stops or `until` holds (then true).
  bool Run(const std::function<bool()>& until = {}, long maxFrames = 200000) {
    for (long i = 0; i < maxFrames; ++i) {
      if (until && until()) return true;
      if (bot->Step() != Bot::Status::Running) return false;
      device().RunFrame();
    }
    ADD_FAILURE() << "the bot neither stopped nor got there";
    return false;
  }
};

TEST_F(BotRun, TheNextLevelIsTheFirstUnlockedOneNotWonAndTheBotPagesToItsCard) {
  Boot();
  ReachMenu();
  // Chapter 1 won throughout, chapter 2's first level open; Survival untouched.
  GameManager& hub = *Hub();
  hub.Campchap1.assign(6, true);
  hub.Campchap2 = {true, false, false, false, false, false};
  for (int level = 1; level <= 6; ++level) hub.CampaignChapterMissions(1).Flag(level, 3) = true;
  world().FindFirstInWorld<PlayerInventoryUI>()->SetChapterLevel();
  EXPECT_EQ(LevelName(*Bot::NextLevel(device(), Bot::Mode::Campaign)), "Level2.1");
  EXPECT_EQ(LevelName(*Bot::NextLevel(device(), Bot::Mode::Survival)), "Level1.1.1");
  hub.Campchap2[0] = false;  // nothing open that is not won: the last open level again
  world().FindFirstInWorld<PlayerInventoryUI>()->SetChapterLevel();
  EXPECT_EQ(LevelName(*Bot::NextLevel(device(), Bot::Mode::Campaign)), "Level1.6");
  hub.Campchap2[0] = true;
  world().FindFirstInWorld<PlayerInventoryUI>()->SetChapterLevel();
  hub.SaveLevel();
  hub.SaveCampChapMission();

  Bot::Options o;
  o.levels = 1;
  o.buyConsumables = false;
  Start(o);
  EXPECT_FALSE(Run());
  ASSERT_EQ(bot->status(), Bot::Status::Finished) << bot->error();
  ASSERT_EQ(bot->reports().size(), 1u);
  EXPECT_EQ(bot->reports()[0].level, "Level2.1");
  EXPECT_EQ(Hub()->CampChap, 2);  // launched from the second card
  EXPECT_TRUE(device().quitRequested());
}

TEST_F(BotRun, BuysTheConsumablesTheGoldAffordsBeforeTheLevel) {
  Boot();
  ReachMenu();
  Hub()->SendStatistic(Stat::Gold, 9);  // medicine 3, knife 2, grenade 3: one each, 1 left
  t->Frames(3);
  ASSERT_EQ(Hub()->GoldAmount, 9);
  Bot::Options o;
  o.levels = 1;
  Start(o);
  ASSERT_TRUE(Run([&] { return device().scenes().activeSceneName() == "Level1.1"; })) << bot->error();
  EXPECT_EQ(Hub()->GoldAmount, 1);
  EXPECT_EQ(Hub()->MedAmount, 1);
  EXPECT_EQ(Hub()->KnifeAmount, 1);
  EXPECT_EQ(Hub()->GrenadeAmount, 1);
  EXPECT_EQ(Hub()->BazookaAmount, 0);
}

TEST_F(BotRun, TapsAwayTheRatePromptThatCoversTheMenu) {
  device().prefs().WriteInt("RateCounter", 40);  // long past the prompt's threshold
  Boot();
  Bot::Options o;
  o.levels = 1;
  Start(o);
  bool prompted = false;
  Run([&] {
    prompted = prompted || world().Find("RateAppDisplay");
    return false;
  });
  EXPECT_TRUE(prompted);
  ASSERT_EQ(bot->status(), Bot::Status::Finished) << bot->error();
  EXPECT_EQ(device().prefs().ReadInt("RateType"), 1);  // "later"
}

TEST_F(BotRun, PlaysOnWhenTheLevelIsPausedUnderIt) {
  Boot();
  Bot::Options o;
  o.levels = 1;
  Start(o);
  // A stray touch on the pause button once the character stands in the level.
  bool paused = false;
  Run([&] {
    if (!paused && world().FindFirstInWorld<PlayerHealth>())
      if (SceneObject* pause = world().Find("PauseButton")) paused = device().Subsystem<Input>().Tap(*pause);
    return false;
  });
  EXPECT_TRUE(paused);
  ASSERT_EQ(bot->status(), Bot::Status::Finished) << bot->error();
  EXPECT_TRUE(bot->reports()[0].won);
}

TEST_F(BotRun, ALostLevelIsReportedAndPlayedAgain) {
  Boot();
  Bot::Options o;
  o.levels = 2;
  o.buyConsumables = false;
  Start(o);
  bool killed = false;
  // The first time the character stands in the level, it falls.
  Run([&] {
    if (!killed && device().scenes().activeSceneName() == "Level1.1")
      if (auto* health = world().FindFirstInWorld<PlayerHealth>()) {
        health->TakeDamage(1000);
        killed = true;
      }
    return false;
  });
  ASSERT_EQ(bot->status(), Bot::Status::Finished) << bot->error();
  ASSERT_EQ(bot->reports().size(), 2u);
  const LevelReport& lost = bot->reports()[0];
  EXPECT_EQ(lost.level, "Level1.1");
  EXPECT_FALSE(lost.won);
  EXPECT_TRUE(lost.missions.empty());
  EXPECT_EQ(lost.diamonds, 0);
  EXPECT_EQ(bot->reports()[1].level, "Level1.1");
  EXPECT_TRUE(bot->reports()[1].won);
  EXPECT_EQ(bot->reports()[1].missions.back(), 3);
}

TEST_F(BotRun, StopsWithAMessageWhenAStepNeverBecomesPossible) {
  struct Case {
    bool services;
    double levelSeconds;
    const char* error;
  };
  const Case cases[] = {
      // Without a backend the sign-in never reaches the menu.
      {false, 900, "bot: the main menu after sign-in: gave up after 3 s"},
      {true, 2, "bot: the result of Level1.1: not settled after 2 s of game time"},
  };
  for (const Case& c : cases) {
    Fresh();
    Boot(c.services);
    Bot::Options o;
    o.startSeconds = 3;
    o.levelGameSeconds = c.levelSeconds;
    Start(o);
    EXPECT_FALSE(Run());
    EXPECT_EQ(bot->status(), Bot::Status::Failed);
    EXPECT_EQ(bot->error().rfind(c.error, 0), 0u) << bot->error();
    EXPECT_FALSE(device().quitRequested());
  }
}

}  // namespace
}  // namespace brakmoor
