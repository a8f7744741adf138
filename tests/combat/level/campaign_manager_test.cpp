// The Campaign level manager in a small test level against the embedded backend: spawning,
// the alive counter, the settlement of a win and a loss with exactly their sends and saves,
// the player's health and medicine kit, the pause panel and the freeze without a network.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "combat/enemies/enemy_health.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/level/background_music.h"
#include "combat/level/manager.h"
#include "combat/level/manager_ui.h"
#include "combat/level/pause_menu.h"
#include "combat/level_fixture.h"
#include "combat/player/mini_map_script.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_health_ui.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "platform/application.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/scene_loader.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "services/backend/embedded_client.h"
#include "services/backend_fixture.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// What the level starts with: the hub's per-level counters as the main menu and the combat
// leave them, and the mirrors the sends add to.
struct LevelStart {
  // The win test reads the chapter from character 5 and the level from character 7, so both must
  // be single digits: "Level2.3" is chapter 2, level 3.
  std::string level = "Level2.3";
  // Counted from zero: 2 spawns the hub's Player3.
  int equippedAvatar = 0;
  int medicine = 3, knives = 4, grenades = 2, bazookas = 1;
};

// A test sets the hub's totals, calls Play once to build and start the level, changes health or
// kills enemies, and then runs past the delay of about 2 s after which the result is settled. The
// pointers below are null until Play has run and refer to objects that the world owns.
struct CampaignLevel : test::LevelFixture {
  Manager* manager = nullptr;
  PauseMenu* pause = nullptr;
  SceneObject* completeScreen = nullptr;
  SceneObject* incompleteScreen = nullptr;
  SceneObject* noNetwork = nullptr;
  SceneObject* pausePanel = nullptr;
  Image* logos[3] = {};
  Label* silver = nullptr;
  Label* counter = nullptr;
  PlayerHealthUI* healthBar = nullptr;

  // Ground, a player spawn point, three enemy spawn points (kinds 1, 2 and 4), the result
  // panels with their logos and label, the alive counter, the health bar and the pause panels.
  void Play(const LevelStart& s = {}) {
    hub->level = s.level;
    hub->equippedAvatar = s.equippedAvatar;
    // Low enough for the 1000 damage of KillAll to kill any enemy in one hit.
    hub->enemyHealth = 150;
    // The character's loadout takes the level's counters from the owned amounts.
    hub->MedAmount = s.medicine, hub->KnifeAmount = s.knives;
    hub->GrenadeAmount = s.grenades, hub->BazookaAmount = s.bazookas;
    hub->LoadLevel();
    World& w = t.world();
    // A box 1 high centred at -0.5 has its top at y = 0, where the characters spawn, and its 80
    // units reach z = 40, beyond the farthest enemy at 34.
    SceneObject& ground = Point("Ground", {0, -0.5f, 0});
    ground.Attach<BoxVolume>(Vector3{80, 1, 80});

    SceneObject& ui = w.CreateObject("Level UI");
    SceneObject& bar = w.CreateObject("HealthBar", &ui);
    bar.Attach<Image>();
    healthBar = &bar.Attach<PlayerHealthUI>();
    counter = &w.CreateObject("EnemiesCounting", &ui).Attach<Label>();
    completeScreen = &Panel("LevelComplete", &ui);
    incompleteScreen = &Panel("LevelInComplete", &ui);
    silver = &w.CreateObject("SilverAmount", completeScreen).Attach<Label>();
    for (int i = 0; i < 3; ++i)
      logos[i] = &Panel("Mission" + std::to_string(i + 1) + "Logo", completeScreen).Attach<Image>();
    SceneObject& p = w.CreateObject("Pause", &ui);
    pause = &p.Attach<PauseMenu>();
    pausePanel = &Panel("PausePanel", &ui);
    noNetwork = &Panel("NoConnection", &ui);
    pause->menuScreen = pausePanel;
    pause->InternetConnectionDisplay = noNetwork;
    pause->LoadScreen = &Panel("Loading", &ui);

    SceneObject& m = w.CreateObject("Manager");
    // All of the manager's fields are filled in before a frame runs, because its start step spawns
    // the characters and uses them.
    manager = &m.Attach<Manager>();
    manager->levelCompleteScreen = completeScreen;
    manager->levelInCompleteScreen = incompleteScreen;
    manager->silverAmount = silver;
    manager->mission1Logo = logos[0], manager->mission2Logo = logos[1], manager->mission3Logo = logos[2];
    manager->EnemiesCounting = counter;
    // The parent's 90 degrees and the child's 45 make the spawn point's world yaw 135 while its
    // local yaw stays 45, which lets the chapter 1 test tell which of the two a character took.
    SceneObject& spawnParent = Point("SpawnParent", {0, 0, 0});
    spawnParent.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
    SceneObject& spawn = t.world().CreateObject("PlayerSpawn", &spawnParent);
    spawn.transform().SetLocalRotation(Quaternion::Euler({0, 45, 0}));
    manager->playerSpawnPoint = &spawn;
    // These lists give the 4 enemies that the counter and the kill totals below rely on.
    manager->enemy1SpawnPoint = {&Point("E1a", {12, 0, 30}), &Point("E1b", {-12, 0, 30})};
    manager->enemy2SpawnPoint = {&Point("E2", {0, 0, 34})};
    manager->enemy4SpawnPoint = {&Point("E4", {20, 0, 34})};
    t.Frames(2);  // the manager's start step, then the spawned objects' start steps
  }

  // Usable only after Play, since the manager's start step is what finds the player.
  PlayerHealth& health() { return *manager->playerHealth; }
  void KillAll() {
    // The hit is marked as no headshot, so the headshot totals depend only on what a test writes
    // to headShotInTheScene.
    for (const auto& e : manager->enemyHealth) e->TakeDamage(1000, "non-headshot");
  }
};

TEST_F(CampaignLevel, SpawnsTheEquippedCharacterAndEveryEnemyAndCountsThem) {
  Play({.equippedAvatar = 2});
  ASSERT_NE(manager->player(), nullptr);
  // Only the start of the name is compared, so a suffix added by spawning does no harm.
  EXPECT_EQ(manager->player()->name().rfind(hub->Player3, 0), 0u) << manager->player()->name();
  EXPECT_EQ(manager->TotalEnemies, 4);
  for (const auto& e : manager->enemyHealth) EXPECT_EQ(e->Health, 150);
  EXPECT_EQ(manager->enemyMovement.size(), 4u);
  EXPECT_TRUE(manager->playerAttack && manager->playerMovement && manager->playerAnimation);
  EXPECT_EQ(counter->text, "ALIVE 4  / TOTAL 4");
  EXPECT_EQ(healthBar->image->fillAmount, 1);

  // A dead enemy counts until its object goes, 5 s after the death.
  manager->enemyHealth[0]->TakeDamage(1000, "non-headshot");
  Seconds(1);
  EXPECT_EQ(counter->text, "ALIVE 4  / TOTAL 4");
  // With the second above this makes 5.5 s since the death, just past the 5 s after which the
  // object goes.
  Seconds(4.5);
  EXPECT_EQ(counter->text, "ALIVE 3  / TOTAL 4");
  EXPECT_FALSE(manager->enemyDied);
}

TEST_F(CampaignLevel, TheLevelEntryIsCountedAndASecondManagerRemovesItself) {
  Play();
  // Gives the send of the level entry time to reach the backend before its statistics are read.
  // The other tests do the same, so that the entry is already part of their `before`.
  t.Frames(3);
  EXPECT_EQ(BackendStats()["VISITInsideCampaignSurvival"], 1);
  SceneObject& second = t.world().CreateObject("Manager2");
  second.Attach<Manager>();
  t.Frames(1);
  EXPECT_EQ(t.world().Find("Manager2"), nullptr);  // removed with its object
  EXPECT_EQ(Manager::Instance(), manager);
  t.Frames(3);
  EXPECT_EQ(BackendStats()["VISITInsideCampaignSurvival"], 2);  // the entry is counted by both
}

using test::WinCase;

// Runs the level once for each WinCase, with every member of CampaignLevel at hand.
struct CampaignWin : CampaignLevel, ::testing::WithParamInterface<WinCase> {};

TEST_P(CampaignWin, JudgesTheMissionsPaysSendsSavesAndUnlocks) {
  const WinCase& c = GetParam();
  {
    // The starting totals are all different from zero, so that a send of the level's own count
    // instead of the new total would show.
    hub->DiamondAmount = 1000, hub->CampKills = 20, hub->CampHeadshots = 9, hub->CampMissions = 4;
    hub->CampKnifeKills = 1, hub->CampGrenadeKills = 2, hub->CampBazookaKills = 3;
    Play({.level = c.level});
    t.Frames(3);
    const auto before = BackendStats();
    // Copies, because the win changes the hub's own vectors in place.
    const auto unlocksBefore = std::map<int, std::vector<bool>>{
        {1, hub->Campchap1}, {2, hub->Campchap2}, {3, hub->Campchap3},
        {4, hub->Campchap4}, {5, hub->Campchap5}, {6, hub->Campchap6}};

    health().health = c.health;
    KillAll();
    // Written after KillAll, so that these numbers replace whatever the kills added, and before
    // the settlement reads them.
    hub->headShotInTheScene = c.headshots;
    hub->diamondsInTheScene = 35;  // per-hit bonuses of the level
    hub->knifeKillsInTheScene = 1, hub->grenadeKillsInTheScene = 1;
    hub->medicineInitialize -= 1;  // one kit used
    // Taken after the kit is used, so the expected sends hold the reduced count.
    const auto consumables = Consumables();
    // The two waits pin the result screen to between 1.9 and 2.1 s after the last kill.
    Seconds(1.9);
    EXPECT_FALSE(completeScreen->activeFlag());
    Seconds(0.2);
    ASSERT_TRUE(completeScreen->activeFlag());
    EXPECT_EQ(t.device->time().timeScale, 0);
    EXPECT_FALSE(manager->player()->transform().Find("GamePlay UI")->sceneObject().activeFlag());
    EXPECT_FALSE(manager->playerAttack->enabled());
    EXPECT_FALSE(incompleteScreen->activeFlag());

    int paid = 35;
    // A reference to the hub's own flags, not a copy: after the reload further down it shows what
    // came back from the files.
    const auto& flags = hub->CampaignChapterMissions(c.level[5] - '0');
    for (int m = 0; m < 3; ++m) {
      EXPECT_EQ(logos[m]->sceneObject().activeFlag(), c.missions[m]) << "mission " << m + 1;
      EXPECT_EQ(flags.Flag(c.level[7] - '0', m + 1), c.missions[m]) << "mission " << m + 1;
      // Each mission passed pays 200 on top of the 35 from hits, so all three make 635 and the
      // kill mission alone 235.
      paid += c.missions[m] ? 200 : 0;
    }
    EXPECT_EQ(silver->text, std::to_string(paid));
    // Each total is the starting value plus the level's count, for instance 20 + 4 kills and 1 + 1
    // knife kills. CampMissions goes from 4 to 5 however many missions were passed, so it counts
    // levels won.
    ExpectExactly(before, With(consumables, {{Stat::CampKnifeKills, 2}, {Stat::CampGrenadeKills, 3}, {Stat::CampBazookaKills, 3},
                           {Stat::CampKills, 24}, {Stat::CampHeadshots, 9 + c.headshots},
                           {Stat::CampMissions, 5}, {Stat::Diamond, 1000 + paid}}));

    // All six chapters are compared, so an unlock landing in the wrong chapter fails as well. An
    // unlockChapter of 0 matches none of them, and then nothing may change.
    for (int chapter = 1; chapter <= 6; ++chapter) {
      std::vector<bool> expected = unlocksBefore.at(chapter);
      if (chapter == c.unlockChapter) {
        expected.resize(std::max<std::size_t>(expected.size(), 6));
        expected[c.unlockIndex] = true;
      }
      std::vector<bool> now = hub->CampaignUnlocks(chapter);
      // Vectors of different lengths are never equal, so both are padded with false to the longer
      // length. Neither is ever shortened, which could hide an unlock.
      now.resize(std::max(now.size(), expected.size()));
      expected.resize(now.size());
      EXPECT_EQ(now, expected) << "chapter " << chapter;
    }
    // The save files hold the new flags and unlocks.
    const ChapterMissions written = flags;
    const std::vector<bool> unlocks = c.unlockChapter ? hub->CampaignUnlocks(c.unlockChapter) : std::vector<bool>{};
    // The flags and unlocks are wiped from memory first; otherwise the comparison after loading
    // would pass even if nothing had been saved.
    hub->CampaignChapterMissions(c.level[5] - '0') = {};
    if (c.unlockChapter) hub->CampaignUnlocks(c.unlockChapter).assign(6, false);
    hub->LoadCampChapMission();
    hub->LoadLevel();
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(flags.Flag(c.level[7] - '0', m), written.Flag(c.level[7] - '0', m));
    if (c.unlockChapter) {
      EXPECT_EQ(hub->CampaignUnlocks(c.unlockChapter), unlocks);
    }
  }
}

// Eight headshots pass the first mission and seven fail it; a health of 80 passes the second and
// 69.5 fails it. Level2.3 opens index 3 of its own chapter, counted from zero, while Level3.6 ends
// a chapter and opens index 0 of the next. The names become part of the test names, so they must
// be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Levels, CampaignWin,
                         ::testing::Values(WinCase{"AllThreeMissions", "Level2.3", 8, 80, {true, true, true}, 2, 3},
                                           WinCase{"OnlyKillAll", "Level2.3", 7, 69.5f, {false, false, true}, 2, 3},
                                           WinCase{"ChapterEnd", "Level3.6", 0, 100, {false, true, true}, 4, 0},
                                           WinCase{"LastLevel", "Level6.6", 0, 100, {false, true, true}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CampaignLevel, TotalsAtTheirLargestStayThereWhenALevelAddsToThem) {
  constexpr int kMax = 2147483647;
  // Three totals are at the limit already and the fourth is one below it, so that adding 8
  // headshots has to cross it.
  hub->DiamondAmount = kMax, hub->CampKills = kMax, hub->CampMissions = kMax, hub->CampHeadshots = kMax - 1;
  Play({.level = "Level2.3"});
  t.Frames(3);
  health().health = 100;
  KillAll();
  // Eight headshots and full health pass all three missions, so 600 are added to kMax - 100: a
  // plain sum would be 500 past the limit.
  hub->headShotInTheScene = 8;
  hub->diamondsInTheScene = kMax - 100;  // the missions' diamonds on top go past the largest count
  Seconds(2.1);
  ASSERT_TRUE(completeScreen->activeFlag());
  EXPECT_EQ(silver->text, std::to_string(kMax));
  t.Frames(3);
  const auto after = BackendStats();
  for (const char* statistic : {"Diamond", "CampKills", "CampMissions", "CampHeadshots"})
    EXPECT_EQ(after.at(statistic), kMax) << statistic;
}

TEST_F(CampaignLevel, AnUnknownLevelNameStillPaysTheHitsButJudgesNoMission) {
  Play({.level = "Arena"});
  t.Frames(3);
  const auto before = BackendStats();
  KillAll();
  hub->diamondsInTheScene = 50;
  Seconds(2.1);
  // The text must match the log message letter for letter.
  EXPECT_TRUE(t.log().Contains("unexpectd error occur"));
  for (Image* logo : logos) EXPECT_FALSE(logo->sceneObject().activeFlag());
  EXPECT_EQ(silver->text, "50");
  // The kills and the won level are still sent; only the pay for missions and the unlocks depend
  // on the name.
  ExpectExactly(before, With(Consumables(), {{Stat::CampKills, 4}, {Stat::CampMissions, 1}, {Stat::Diamond, 50}}));
}

TEST_F(CampaignLevel, DeathLosesTheDiamondsButKeepsTheConsumablesSpent) {
  hub->DiamondAmount = 500;
  Play();
  t.Frames(3);
  const auto before = BackendStats();
  hub->diamondsInTheScene = 300;
  // Guards the subtraction below, which would otherwise take the count under zero.
  ASSERT_GT(hub->knifeInitialize, 1);
  hub->knifeInitialize -= 2, hub->grenadeInitialize = 0;  // thrown during the level
  const auto spent = Consumables();
  // This kill must not be sent: after a loss only the consumables in `spent` are expected.
  manager->enemyHealth[1]->TakeDamage(1000, "non-headshot");
  health().TakeDamage(60);
  EXPECT_FALSE(health().playerDied);
  EXPECT_FLOAT_EQ(healthBar->image->fillAmount, 0.4f);
  // 100 - 60 leaves 40, so 55 would give -15 without the stop at 0.
  health().TakeDamage(55);  // more than is left: the health and its bar stop at 0
  EXPECT_TRUE(health().playerDied);
  EXPECT_EQ(health().health, 0);
  EXPECT_EQ(healthBar->image->fillAmount, 0);
  health().TakeDamage(15);  // a blast after the death
  EXPECT_EQ(health().health, 0);
  EXPECT_EQ(healthBar->image->fillAmount, 0);
  EXPECT_FALSE(manager->playerMovement->enabled());
  EXPECT_FALSE(manager->playerAttack->enabled());
  EXPECT_FALSE(manager->playerAnimation->enabled());
  Seconds(2.1);
  ASSERT_TRUE(incompleteScreen->activeFlag());
  EXPECT_FALSE(completeScreen->activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 0);
  // The enemy killed above is still in these lists, since its object stays for 5 s and only about
  // 2 have passed.
  for (const auto& e : manager->enemyHealth) EXPECT_FALSE(e->enabled());
  for (const auto& m : manager->enemyMovement) EXPECT_FALSE(m->enabled());
  ExpectExactly(before, spent);
  // The pause panel's control of time stops with the result up.
  t.Frames(5);
  EXPECT_EQ(t.device->time().timeScale, 0);
}

TEST_F(CampaignLevel, TheMedicineKitHealsOnlyBelow75) {
  // A kit adds 70 and stops at 100: 20 becomes 90, and 74 becomes 100 rather than 144. At exactly
  // 75 the kit is refused and kept, and without a kit nothing changes.
  struct Case {
    float health;
    int kits;
    float healed;
    int kitsLeft;
  } cases[] = {{74, 2, 100, 1}, {75, 2, 75, 2}, {20, 1, 90, 0}, {10, 0, 10, 0}};
  Play();
  Label* kitLabel = health().healthText.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    health().health = c.health;
    hub->medicineInitialize = c.kits;
    // A marker that healing never writes, so finding it afterwards proves the label was left alone
    // when no kit was spent.
    if (kitLabel) kitLabel->text = "-";
    EXPECT_TRUE(health().CallByName("OnHealthHealing"));
    EXPECT_FLOAT_EQ(health().health, c.healed);
    EXPECT_EQ(hub->medicineInitialize, c.kitsLeft);
    if (kitLabel) {
      EXPECT_EQ(kitLabel->text, c.kits != c.kitsLeft ? std::to_string(c.kitsLeft) : "-");
    }
    // The case before left the bar full, so the refused case at 75 shows that the bar is brought
    // up to date even when no kit is spent. Without kits the bar is not checked, because health
    // was set directly and the bar may lag behind.
    if (c.kits > 0) {
      EXPECT_FLOAT_EQ(healthBar->image->fillAmount, c.healed / 100);
    }
  }
  EXPECT_TRUE(t.log().Contains("Health is greater than 75"));
}

TEST_F(CampaignLevel, PauseHidesTheCounterAndTheNetworkLossFreezesUntilItReturns) {
  Play();
  pause->Pause();
  t.Frames(1);
  EXPECT_FALSE(counter->sceneObject().activeFlag());
  EXPECT_TRUE(pausePanel->activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 0);

  t.device->app().SetReachability(Reachability::NotReachable);
  t.Frames(1);
  EXPECT_TRUE(noNetwork->activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 0);
  // The network's return closes its own panel but must not lift the pause, which was there first.
  t.device->app().SetReachability(Reachability::ViaCarrier);
  t.Frames(1);
  EXPECT_FALSE(noNetwork->activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 0);  // still paused

  pause->QuiteMenu();
  t.Frames(1);
  EXPECT_TRUE(counter->sceneObject().activeFlag());
  EXPECT_FALSE(pausePanel->activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 1);

  // Offline while playing: frozen, and the enemies' deaths do not settle the level.
  t.device->app().SetReachability(Reachability::NotReachable);
  KillAll();
  // Longer than the delay of about 2 s before a win is settled, so a settlement that ignored the
  // lost network would show here.
  Seconds(3);
  EXPECT_EQ(t.device->time().timeScale, 0);
  EXPECT_FALSE(completeScreen->activeFlag());
  t.device->app().SetReachability(Reachability::ViaLocalArea);
  Seconds(2.2);
  EXPECT_TRUE(completeScreen->activeFlag());
}

TEST_F(CampaignLevel, TheMainMenuButtonsLoadTheMenuWithTheSliderAndTimeRunning) {
  Play();
  KillAll();
  // The win stops the time, which gives MainMenu something to undo when it sets the scale back to
  // 1.
  Seconds(2.1);
  SceneObject& o = t.world().CreateObject("ResultButtons");
  auto& ui = o.Attach<ManagerUI>();
  SceneObject& loading = Panel("Loading", nullptr);
  ui.LoadScreen = &loading;
  ui.slider = &t.world().CreateObject("Slider", &loading).Attach<Slider>();
  t.Frames(1);
  ui.MainMenu();
  EXPECT_EQ(t.device->time().timeScale, 1);
  EXPECT_TRUE(loading.activeFlag());
  float last = 0;
  // Capped at 20 frames, so a load that never finishes fails the scene check below instead of
  // hanging. The scene is tested before each pass, so the slider is read only while the level is
  // still active.
  for (int i = 0; i < 20 && t.device->scenes().activeSceneName() != kMainMenuScene; ++i) {
    if (ui.slider) {
      EXPECT_GE(ui.slider->value(), last);
      last = ui.slider->value();
    }
    t.Frames(1);
  }
  EXPECT_EQ(t.device->scenes().activeSceneName(), kMainMenuScene);
  // `last` holds the value from the final frame before the switch, so the slider must have filled
  // up by then.
  EXPECT_NEAR(last, 1, 1e-5);
}

TEST_F(CampaignLevel, TheMinimapFollowsThePlayerFromAboveWithItsHeading) {
  Play();
  SceneObject& cam = t.world().CreateObject("MiniMapCamera");
  cam.transform().SetPosition({0, 40, 0});
  cam.Attach<MiniMapScript>().player = manager->player();
  // The player is moved and turned after the start, so the camera has to follow during the next
  // frame: x and z come from the player, and the height of 40 is its own.
  manager->player()->transform().SetPose({5, 0, -7}, Quaternion::Euler({0, 30, 0}));
  t.Frames(1);
  const Vector3 p = cam.transform().position();
  EXPECT_NEAR(p.x, 5, 1e-3);
  EXPECT_NEAR(p.y, 40, 1e-3);
  EXPECT_NEAR(p.z, -7, 1e-3);
  // The view must point straight down, so the heading can show only in the camera's up vector.
  const Vector3 down = cam.transform().forward();
  EXPECT_NEAR(down.y, -1, 1e-3);
  const Vector3 up = cam.transform().up();  // the top of the map points along the player's heading
  const Vector3 heading = manager->player()->transform().forward();
  EXPECT_NEAR(up.x, heading.x, 0.05);
  EXPECT_NEAR(up.z, heading.z, 0.05);
}

// Chapter 1's shared scene turns the character as its spawn point; other chapters do not.
TEST_F(CampaignLevel, OnlyChapterOneTakesTheSpawnPointsFacing) {
  // In chapter 1 character 0 takes the spawn point's world yaw, 90 + 45 = 135, and character 1 its
  // local yaw of 45. In chapter 2 the facing stays at 0.
  struct Case {
    const char* level;
    int avatar;
    float yaw;
  } cases[] = {{"Level1.4", 0, 135}, {"Level1.4", 1, 45}, {"Level2.1", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " character " + std::to_string(c.avatar));
    for (SceneObject* o : t.world().RootObjects())
      if (o->name() != "GameManager") t.world().Destroy(*o);
    // The old level has to be gone before Play builds the next one; while the old manager lived,
    // the new one would remove itself as a second instance.
    t.Frames(1);
    Play({.level = c.level, .equippedAvatar = c.avatar});
    ASSERT_NE(manager->player(), nullptr);
    const Vector3 facing = manager->player()->transform().forward();
    const Vector3 expected = Quaternion::Euler({0, c.yaw, 0}) * Vector3::forward();
    // Comparing directions instead of angles avoids trouble with yaws that differ by a full turn;
    // 135 degrees gives x = 0.707 and z = -0.707.
    EXPECT_NEAR(facing.x, expected.x, 0.01);
    EXPECT_NEAR(facing.z, expected.z, 0.01);
  }
}

TEST_F(CampaignLevel, BackgroundMusicPlaysTheHubsClip) {
  // Any clip the hub already holds will do, as the test only asks that the source takes a named
  // clip and plays it. Play is not needed, since the music depends only on the hub.
  hub->GamePlayBacgroundMusic = hub->SmgSfx;
  SceneObject& o = t.world().CreateObject("Music");
  auto& source = o.Attach<SoundSource>();
  o.Attach<BackgroundMusic>();
  t.Frames(2);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FALSE(source.clip.name.empty());
}

}  // namespace
}  // namespace brakmoor
