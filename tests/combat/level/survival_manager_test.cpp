// Survival mode: the level manager in a small test level against the embedded backend (the
// countdown and the win in the frame it ends, the waves and their venues, the settlement of a
// win and a loss with exactly their sends and saves, the pause panel), and the Survival enemy
// in an arena (it faces the player at once, flashes with each bullet, uses its specials and
// returns to its bursts without walking).
#include "combat/level/survival_manager.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_health.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/enemies/survival_enemy_script.h"
#include "combat/enemy_fixture.h"
#include "combat/level/pause_menu.h"
#include "combat/level_fixture.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_source.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphic.h"
#include "scenes/enemy_templates.h"
#include "support/level_device.h"

namespace brakmoor {
namespace {

// One step of a 60-per-second device. Tolerances below are written as kFrame plus a millisecond,
// so an event may land one frame early or late, and accumulated rounding does not fail a test.
constexpr float kFrame = 1.0f / 60.0f;

// The countdown's text for a number with two decimals written with a point.
std::string Local(std::string text) {
  // The empty locale name selects the environment's locale, so the expected text follows the
  // machine the test runs on: "99.97" stays as it is with a point and becomes "99,97" with a
  // comma. Comparing with a fixed string would tie the tests to one locale.
  const char separator = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

// What a test may vary about the level. Play takes it with named fields, so a call such as
// Play({.level = "Level2.4"}) keeps the 100 s countdown.
struct SurvivalStart {
  std::string level = "Level2.4.1";
  float startingTime = 100;
};

// The venues of the test level: two enemy1 at venue 1, an enemy1 and an enemy2 at venue 2,
// an enemy1 at venue 3, an enemy4 at venue 4 (never drawn). Enemies do no harm unless a test
// gives them damage.
struct SurvivalLevel : test::LevelFixture {
  SurvivalManager* manager = nullptr;
  PauseMenu* pause = nullptr;
  SceneObject* completeScreen = nullptr;
  SceneObject* incompleteScreen = nullptr;
  Image* logos[3] = {};
  Label* silver = nullptr;
  Label* countDown = nullptr;
  // Positions per venue in the order Place was called. Tests compare them with LiveEnemies() as
  // whole vectors, so the order counts as well as the places: at venue 2 the enemy1 comes before
  // the enemy2.
  std::map<int, std::vector<Vector3>> venuePoints;

  // Builds the level by hand and runs it until the first wave stands. The hub's level name and
  // counts are set first, then the interface, then the manager with its references and spawn
  // points; nothing steps until the closing Frames(2), so the manager's start step finds
  // everything in place.
  void Play(const SurvivalStart& s = {}) {
    hub->level = s.level;
    hub->MedAmount = 3, hub->KnifeAmount = 4, hub->GrenadeAmount = 2, hub->BazookaAmount = 1;
    hub->LoadLevel();
    World& w = t.world();
    // A slab one unit thick centred at -0.5 has its top at height 0, which is the height of the
    // spawn points.
    Point("Ground", {0, -0.5f, 0}).Attach<BoxVolume>(Vector3{120, 1, 120});

    SceneObject& ui = w.CreateObject("Level UI");
    countDown = &w.CreateObject("CountDown", &ui).Attach<Label>();
    // Both result panels come from Panel, which creates them inactive. An active flag seen later
    // therefore shows that the settlement switched that panel on.
    completeScreen = &Panel("LevelComplete", &ui);
    incompleteScreen = &Panel("LevelInComplete", &ui);
    silver = &w.CreateObject("SilverAmount", completeScreen).Attach<Label>();
    for (int i = 0; i < 3; ++i)
      logos[i] = &Panel("Mission" + std::to_string(i + 1) + "Logo", completeScreen).Attach<Image>();
    pause = &w.CreateObject("Pause", &ui).Attach<PauseMenu>();
    pause->menuScreen = &Panel("PausePanel", &ui);
    pause->LoadScreen = &Panel("Loading", &ui);

    manager = &w.CreateObject("SurvivalManager").Attach<SurvivalManager>();
    manager->startingTime = s.startingTime;
    manager->countDown = countDown;
    manager->levelCompleteScreen = completeScreen;
    manager->levelInCompleteScreen = incompleteScreen;
    manager->silverAmount = silver;
    manager->mission1Logo = logos[0], manager->mission2Logo = logos[1], manager->mission3Logo = logos[2];
    SceneObject& spawn = Point("PlayerSpawn", {0, 0, 0});
    // The spawn point is turned by 90 degrees on purpose: a player that took over the point's
    // rotation would face sideways, and the check for an unrotated player could tell the
    // difference.
    spawn.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
    manager->playerSpawnPoint = &spawn;
    Place(1, 1, {-10, 0, 40}), Place(1, 1, {10, 0, 40});
    Place(1, 2, {40, 0, 0}), Place(2, 2, {40, 0, 10});
    Place(1, 3, {-40, 0, 0});
    Place(4, 4, {0, 0, -40});
    t.Frames(2);  // the manager's start step, then the spawned objects' start steps
  }
  // Registers one spawn point with the manager and notes the same position for the expectations.
  // Call it before the manager's start step, since the first wave is spawned there.
  void Place(int kind, int venue, Vector3 at) {
    manager->SpawnPointsOf(kind, venue).push_back(&Point("Spawn", at));
    venuePoints[venue].push_back(at);
  }

  // The enemies alive now, by where they stand.
  std::vector<Vector3> LiveEnemies() const {
    std::vector<Vector3> out;
    // Dead enemies remain in the world for a while after they fall, so they are filtered by
    // enemyDied; otherwise a new wave would be mixed up with the bodies of the last one.
    for (EnemyHealth* h : t.device->world().FindAllInWorld<EnemyHealth>())
      if (!h->enemyDied) out.push_back(h->transform().position());
    return out;
  }
  // Deals far more damage than the templates' health, so one hit each is enough. Entries whose
  // object has already gone test as false and are skipped, while bodies still in the list are
  // simply hit again.
  void KillWave() {
    for (const auto& h : manager->enemyHealth)
      if (h) h->TakeDamage(1000, "non-headshot");
  }
  bool GamePlayUIShown() const { return manager->player()->transform().Find("GamePlay UI")->sceneObject().activeFlag(); }
  // The end of the countdown comes in the next frame.
  void RunOut() {
    // Half a frame is less than the next step takes off, so exactly one step carries the countdown
    // past zero. Time must be running: with a time scale of 0 nothing would be taken off.
    manager->currentTime = kFrame / 2;
    t.Frames(1);
  }
};

TEST_F(SurvivalLevel, SpawnsThePlayerUnrotatedAndTheFirstWaveAtVenueOne) {
  hub->equippedAvatar = 1;
  Play();
  ASSERT_NE(manager->player(), nullptr);
  // rfind with start position 0 matches only at the front, so this is a prefix test and the
  // spawned object's name may carry more after the template's name. Avatar index 1 selects
  // Player2, as the index counts from zero.
  EXPECT_EQ(manager->player()->name().rfind(hub->Player2, 0), 0u) << manager->player()->name();
  EXPECT_NEAR(Dot(manager->player()->transform().forward(), Vector3::forward()), 1, 1e-4) << "unrotated";
  EXPECT_EQ(manager->spawnVenue, 1);
  EXPECT_EQ(LiveEnemies(), venuePoints[1]);
  ASSERT_EQ(manager->enemyHealth.size(), 2u);
  ASSERT_EQ(manager->SurvivalEnemyMovement.size(), 2u);
  for (const auto& h : manager->enemyHealth) {
    EXPECT_EQ(h->Health, SurvivalStrengthOf(hub->CampChap).health) << "the template's health is kept";
    EXPECT_EQ(h->sceneObject().name().rfind(hub->SurvEnemy1, 0), 0u);
  }
  EXPECT_TRUE(manager->playerHealth && manager->playerAttack && manager->playerMovement && manager->playerAnimation &&
              manager->animator);
  EXPECT_EQ(manager->level, "Level2.4.1");
}

// Each manager's start adds 10 to the entry statistic, even when that manager then removes itself
// because another is already the instance. One manager gives 10, the second brings it to 20. The
// three frames before each reading let the sends reach the backend.
TEST_F(SurvivalLevel, TheEntryCountsTenAndASecondManagerRemovesItself) {
  Play();
  t.Frames(3);
  EXPECT_EQ(BackendStats()["VISITInsideCampaignSurvival"], 10);
  SceneObject& second = t.world().CreateObject("SurvivalManager2");
  second.Attach<SurvivalManager>();
  t.Frames(1);
  EXPECT_EQ(t.world().Find("SurvivalManager2"), nullptr);
  EXPECT_EQ(SurvivalManager::Instance(), manager);
  t.Frames(3);
  EXPECT_EQ(BackendStats()["VISITInsideCampaignSurvival"], 20) << "the entry is counted by both";
}

TEST_F(SurvivalLevel, CountsDownFromJustUnderAHundredAndWinsInTheFrameTheTimeRunsOut) {
  Play();
  const double started = t.device->time().time - 2 * kFrame;  // before the manager's first frame
  EXPECT_EQ(countDown->text, Local("99.97"));                 // two frames taken off
  std::string before;
  // The limit of 101 s ends the loop if the win never comes, so the assertion after it reports the
  // failure instead of the test hanging. The text is saved before each step, which leaves `before`
  // holding what was shown one frame ahead of the win.
  while (!completeScreen->activeFlag() && t.device->time().time < started + 101) {
    before = countDown->text;
    t.Frames(1);
  }
  ASSERT_TRUE(completeScreen->activeFlag());
  EXPECT_NEAR(t.device->time().time - started, 100, kFrame + 1e-3) << "the win is not delayed";
  EXPECT_EQ(countDown->text, Local("0.00"));
  EXPECT_NE(before, Local("0.00")) << "the frame before still counted";
  EXPECT_EQ(manager->currentTime, 0);
  EXPECT_EQ(t.device->time().timeScale, 0);
  EXPECT_FALSE(GamePlayUIShown());
  EXPECT_TRUE(manager->assigned);
  t.Frames(5);
  EXPECT_EQ(t.device->time().timeScale, 0) << "the pause panel leaves a settled level's time alone";
}

TEST_F(SurvivalLevel, TheCountdownShowsTwoDecimals) {
  Play();
  const std::pair<float, const char*> cases[] = {{87.25f, "87.25"}, {0.5f, "0.50"}, {10.004f, "10.00"}};
  for (const auto& [left, shown] : cases) {
    // The step about to run takes one frame off, so it is added beforehand: 0.5 is stored as about
    // 0.5167 and shows as 0.50 after the frame. The 10.004 case checks rounding to two decimals.
    manager->currentTime = left + kFrame;
    t.Frames(1);
    EXPECT_EQ(countDown->text, Local(shown));
  }
}

TEST_F(SurvivalLevel, WavesComeAtAnotherOfTheFirstThreeVenues) {
  Play();
  std::vector<int> venues = {manager->spawnVenue};
  for (int wave = 0; wave < 30; ++wave) {
    // One frame after the kill the next wave must already stand, complete and at another venue
    // than the last. Thirty rounds give the random draw room to reach the three venues and to
    // break the rule against repeats if it could.
    KillWave();
    t.Frames(1);
    const int venue = manager->spawnVenue;
    ASSERT_NE(venue, venues.back()) << "wave " << wave;
    ASSERT_TRUE(venue >= 1 && venue <= 3) << venue;
    EXPECT_EQ(LiveEnemies(), venuePoints[venue]) << "wave " << wave << " at venue " << venue;
    venues.push_back(venue);
    if (wave % 4 == 0) t.Frames(1);  // a wave may also stand for a while
  }
  // The opening venue is left out because it is fixed at 1. Venue 1 therefore has to be drawn
  // again later to count as seen.
  const std::set<int> seen(venues.begin() + 1, venues.end());
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
  // The dead of the last waves are taken in again until their objects go, and count as dead.
  EXPECT_GT(manager->enemyHealth.size(), venuePoints[venues.back()].size());
  EXPECT_EQ(manager->SurvivalEnemyMovement.size(), manager->enemyHealth.size());
  EXPECT_FALSE(completeScreen->activeFlag());
}

using test::WinCase;

struct SurvivalWin : SurvivalLevel, ::testing::WithParamInterface<WinCase> {};

TEST_P(SurvivalWin, JudgesTheMissionsPaysSendsSavesAndUnlocks) {
  const WinCase& c = GetParam();
  // Reads single digits at fixed places: in "Level2.4.1" index 5 holds the chapter 2 and index 7
  // the level 4. A chapter or level of two digits would break this.
  const int chapter = c.level[5] - '0', level = c.level[7] - '0';
  // The hub starts with different non-zero totals, so the test can tell a total with the level's
  // result added from the level's result alone: 20 kills before and 2 in the level must be sent as
  // 22.
  hub->DiamondAmount = 1000, hub->SurvKills = 20, hub->SurvHeadshots = 9, hub->SurvMissions = 4;
  hub->SurvKnifeKills = 1, hub->SurvGrenadeKills = 2, hub->SurvBazookaKills = 3;
  Play({.level = c.level});
  t.Frames(3);
  const auto before = BackendStats();
  std::map<int, std::vector<bool>> unlocksBefore;
  for (int ch = 1; ch <= 6; ++ch) unlocksBefore[ch] = hub->SurvivalUnlocks(ch);
  const std::vector<bool> campaignBefore = hub->CampaignUnlocks(chapter);

  manager->playerHealth->health = c.health;
  hub->KillsInTheScene = 2;
  hub->headShotInTheScene = c.headshots;
  hub->diamondsInTheScene = 35;  // per-hit bonuses of the level
  hub->knifeKillsInTheScene = 1, hub->grenadeKillsInTheScene = 1;
  hub->medicineInitialize -= 1;
  // The expected consumables are a copy of the level's counters, so it is taken after the last
  // change to them and before the settlement runs.
  const auto consumables = Consumables();
  RunOut();
  ASSERT_TRUE(completeScreen->activeFlag());
  EXPECT_FALSE(incompleteScreen->activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 0);
  for (Component* stopped :
       {static_cast<Component*>(manager->playerAttack.get()), static_cast<Component*>(manager->playerMovement.get()),
        static_cast<Component*>(manager->playerAnimation.get()), static_cast<Component*>(manager->animator.get())})
    EXPECT_FALSE(stopped->enabled());
  for (const auto& h : manager->enemyHealth) EXPECT_FALSE(h->enabled());
  for (const auto& s : manager->SurvivalEnemyMovement) EXPECT_FALSE(s->enabled());

  // The payout is the 35 from hits plus 200 for each mission met: 635 with three missions, 235
  // with one. The panel shows this sum, while the diamond statistic receives it on top of the 1000
  // already owned, 1635 in the first case.
  int paid = 35;
  const ChapterMissions& flags = hub->SurvivalChapterMissions(chapter);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(logos[m]->sceneObject().activeFlag(), c.missions[m]) << "mission " << m + 1;
    EXPECT_EQ(flags.Flag(level, m + 1), c.missions[m]) << "mission " << m + 1;
    EXPECT_FALSE(hub->CampaignChapterMissions(chapter).Flag(level, m + 1));
    paid += c.missions[m] ? 200 : 0;
  }
  EXPECT_EQ(silver->text, std::to_string(paid));
  // ExpectExactly also fails on a change that is not listed. The bazooka total is expected at 3
  // although the level had no such kill, and the mission total rises by one for the won level,
  // however many missions were met.
  ExpectExactly(before, With(consumables, {{Stat::SurvKnifeKills, 2},
                                           {Stat::SurvGrenadeKills, 3},
                                           {Stat::SurvBazookaKills, 3},
                                           {Stat::SurvKills, 22},
                                           {Stat::SurvHeadshots, 9 + c.headshots},
                                           {Stat::SurvMissions, 5},
                                           {Stat::Diamond, 1000 + paid}}));

  // Chapters 1 to 6 are compared so that a stray unlock elsewhere is noticed. Both lists are
  // brought to six entries first, since their lengths may differ. The index counts from zero:
  // winning Level2.4.1 sets entry 4, the fifth level, and winning Level5.6.1 sets entry 0 of
  // chapter 6. Chapter 0 matches no round of the loop, so the last level unlocks nothing.
  for (int ch = 1; ch <= 6; ++ch) {
    std::vector<bool> expected = unlocksBefore.at(ch);
    expected.resize(6);
    if (ch == c.unlockChapter) expected[static_cast<std::size_t>(c.unlockIndex)] = true;
    std::vector<bool> now = hub->SurvivalUnlocks(ch);
    now.resize(6);
    EXPECT_EQ(now, expected) << "chapter " << ch;
  }
  EXPECT_EQ(hub->CampaignUnlocks(chapter), campaignBefore);

  // The save files hold the new flags and unlocks.
  const ChapterMissions written = flags;
  std::map<int, std::vector<bool>> unlocksWritten;
  for (int ch = 1; ch <= 6; ++ch) unlocksWritten[ch] = hub->SurvivalUnlocks(ch);
  // `flags` is a reference into the hub and `written` is a copy. Wiping the hub's flags and
  // unlocks before loading means that what `flags` shows afterwards can only have come from the
  // save files.
  hub->SurvivalChapterMissions(chapter) = {};
  for (int ch = 1; ch <= 6; ++ch) hub->SurvivalUnlocks(ch).assign(6, false);
  hub->LoadCampChapMission();
  hub->LoadLevel();
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(flags.Flag(level, m), written.Flag(level, m)) << "mission " << m;
  for (int ch = 1; ch <= 6; ++ch) EXPECT_EQ(hub->SurvivalUnlocks(ch), unlocksWritten[ch]) << "chapter " << ch;
}

// The rows sit on both sides of the limits: 1 headshot and health 69.5 miss the first two
// missions, 2 headshots and health 70 meet them. LastLevel separates the two, as no headshots at
// full health loses the first mission alone.
INSTANTIATE_TEST_SUITE_P(
    Levels, SurvivalWin,
    ::testing::Values(WinCase{"AllThreeMissions", "Level2.4.1", 3, 90, {true, true, true}, 2, 4},
                      WinCase{"OneHeadshotShortAndHurt", "Level3.2.1", 1, 69.5f, {false, false, true}, 3, 2},
                      WinCase{"ChapterEnd", "Level5.6.1", 2, 70, {true, true, true}, 6, 0},
                      WinCase{"LastLevel", "Level6.6.1", 0, 100, {false, true, true}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With no third part in the name, the settlement logs an error and skips missions and unlocks. The
// hits' 50 diamonds are still paid without any 200 on top, and the headshots and the won level are
// still counted.
TEST_F(SurvivalLevel, ACampaignLevelNameStillPaysTheHitsButJudgesNoMission) {
  Play({.level = "Level2.4"});
  t.Frames(3);
  const auto before = BackendStats();
  const auto unlocks = hub->SurvivalUnlocks(2);
  hub->diamondsInTheScene = 50;
  hub->headShotInTheScene = 4;
  RunOut();
  EXPECT_TRUE(t.log().Contains("unexpectd error occur!"));
  for (Image* logo : logos) EXPECT_FALSE(logo->sceneObject().activeFlag());
  EXPECT_EQ(silver->text, "50");
  EXPECT_EQ(hub->SurvivalUnlocks(2), unlocks);
  ExpectExactly(before, With(Consumables(), {{Stat::SurvHeadshots, 4}, {Stat::SurvMissions, 1}, {Stat::Diamond, 50}}));
}

// A death settles the loss 2 s later, even when the countdown runs out in between.
TEST_F(SurvivalLevel, DeathWritesTheConsumablesButNoDiamondsOrStatistics) {
  // With 5 s left the loss is settled while the countdown still has time. With 1 s left it reaches
  // zero between the death and the settlement, and that must not turn the loss into a win.
  for (const float left : {5.0f, 1.0f}) {
    SCOPED_TRACE(left);
    for (SceneObject* o : t.world().RootObjects())
      if (o->name() != "GameManager") t.world().Destroy(*o);
    // The previous round's settlement left the time scale at 0, and the new level needs running
    // time. The frame that follows lets the destroyed objects go before Play creates another
    // manager, because a manager that finds one already there removes itself.
    t.device->time().timeScale = 1;
    t.Frames(1);
    Play();
    t.Frames(3);
    const auto before = BackendStats();
    hub->diamondsInTheScene = 300, hub->headShotInTheScene = 5, hub->KillsInTheScene = 2;
    hub->knifeInitialize -= 2, hub->grenadeInitialize = 0;
    const auto spent = Consumables();
    manager->currentTime = left;
    manager->playerHealth->TakeDamage(100);
    t.Frames(1);
    EXPECT_FALSE(GamePlayUIShown());
    // Seconds measures unscaled time, so it also ends once the settlement has stopped the game's
    // time. With the one frame above, 1.9 s stays just short of the 2 s delay and the further 0.2
    // s passes it.
    Seconds(1.9);
    EXPECT_FALSE(incompleteScreen->activeFlag());
    Seconds(0.2);
    ASSERT_TRUE(incompleteScreen->activeFlag());
    EXPECT_FALSE(completeScreen->activeFlag());
    EXPECT_FALSE(manager->assigned);
    EXPECT_EQ(t.device->time().timeScale, 0);
    EXPECT_FALSE(manager->playerAttack->enabled());
    EXPECT_FALSE(manager->animator->enabled());
    for (const auto& h : manager->enemyHealth) EXPECT_FALSE(h->enabled());
    for (const auto& s : manager->SurvivalEnemyMovement) EXPECT_FALSE(s->enabled());
    // Just the spent consumables may have changed; the 300 diamonds, 5 headshots and 2 kills set
    // above must leave no trace in the backend.
    ExpectExactly(before, spent);
    t.Frames(5);
    EXPECT_EQ(t.device->time().timeScale, 0) << "the pause panel leaves a settled level's time alone";
  }
}

TEST_F(SurvivalLevel, OnlyLeavingForTheMainMenuHidesTheCountdown) {
  Play();
  // Pause stops the time, QuiteMenu lets it run again, and both are checked after a frame has
  // passed. MainMenu is checked without a frame, so it has to hide the countdown within the call.
  pause->Pause();
  t.Frames(1);
  EXPECT_TRUE(countDown->sceneObject().activeFlag());
  EXPECT_EQ(t.device->time().timeScale, 0);
  const std::string held = countDown->text;
  t.Frames(10);
  EXPECT_EQ(countDown->text, held) << "paused time does not count";
  pause->QuiteMenu();
  t.Frames(1);
  EXPECT_EQ(t.device->time().timeScale, 1);
  pause->MainMenu();
  EXPECT_FALSE(countDown->sceneObject().activeFlag());
}

// ---- The Survival enemy

constexpr float kSlowFireRate = 0.75f;  // one shot every 1.33 s: at most one flash at a time

// A player at the origin and one enemy on an open floor. Both templates are the game's own, so the
// enemy's script, animation and sounds run together as in a level.
struct SurvivalArena : test::Range {
  explicit SurvivalArena(const char* enemyTemplate, Vector3 at = {0, 0, 30}, float fireRate = kSlowFireRate) {
    // The strengths are set before the enemy is spawned. Zero damage keeps the player alive
    // however long a test runs, and the fire rate decides how far apart the shots are.
    for (EnemyStrength* s : {&hub->enemy1State, &hub->enemy2State, &hub->enemy3State, &hub->enemy4State})
      *s = {.damage = 0, .fireRate = fireRate};
    // Navigation is built from the floor that Range has already placed, and before the enemy with
    // its agent appears.
    EXPECT_TRUE(BuildNavigation());
    player = &Make(kPlayerTemplates[0], {0, 0, 0});
    // Turned away from the player.
    enemy = &Make(enemyTemplate, at, Quaternion::Facing(at));
    script = enemy->FindComponent<SurvivalEnemyScript>();
    animator = enemy->FindComponent<AnimationController>();
  }
  // Counts shots by sound: played clips whose name begins with RifleState, with their times. This
  // works alike for both kinds of enemy.
  std::vector<double> Shots() const {
    std::vector<double> out;
    for (const PlayedSound& p : enemy->FindComponent<SoundSource>()->history())
      if (p.clip.rfind("RifleState", 0) == 0) out.push_back(p.time);
    return out;
  }
  SceneObject* player = nullptr;
  SceneObject* enemy = nullptr;
  SurvivalEnemyScript* script = nullptr;
  AnimationController* animator = nullptr;
};

TEST(SurvivalEnemy, FacesThePlayerFromItsFirstFrame) {
  SurvivalArena a(kSurvivalEnemyTemplates[0], {0, 0, 60});  // beyond the Campaign enemy's sight
  a.Frames(1);
  ASSERT_NE(a.script, nullptr);
  EXPECT_EQ(a.enemy->FindComponent<EnemyMovement>(), nullptr);
  EXPECT_EQ(a.script->survivalEnemyState, SurvivalEnemyState::Attack);
  EXPECT_EQ(a.script->timeLeft, 10);
  // The enemy is spawned with its back to the player, so this product starts near -1. Above 0.999
  // it is within about 2.6 degrees of facing the player, which means the turn happened at once.
  const Vector3 toPlayer = (a.player->transform().position() - a.enemy->transform().position()).normalized();
  EXPECT_GT(Dot(a.enemy->transform().forward(), toPlayer), 0.999f);
}

// Both enemies fire the same bursts; only the Survival enemy's bullets leave with a flash.
TEST(SurvivalEnemy, FiresEachBulletWithAMuzzleFlashOfOneSecond) {
  struct Case {
    const char* enemy;
    bool flashes;
  };
  for (const Case c : {Case{kSurvivalEnemyTemplates[0], true}, Case{kEnemyTemplates[0], false}}) {
    SCOPED_TRACE(c.enemy);
    SurvivalArena a(c.enemy);
    int flashes = 0;
    bool shown = false;
    double shownAt = 0, lifetime = 0;
    ASSERT_TRUE(a.RunFor(
        [&] {
          // Flashes are counted as they appear, which is right only while they do not overlap: at
          // 0.75 shots a second they are 1.33 s apart and last 1 s. The lifetime is taken from the
          // first flash. The run stops after at least four shots with no flash showing, so the
          // last one has been counted too.
          const bool now = a.Count(kMuzzleFlashTemplate) > 0;
          if (now && !shown) ++flashes, shownAt = a.now();
          if (!now && shown && lifetime == 0) lifetime = a.now() - shownAt;
          shown = now;
          return a.Shots().size() >= 4 && !now;
        },
        30));
    if (c.flashes) {
      EXPECT_EQ(flashes, static_cast<int>(a.Shots().size()));
      EXPECT_NEAR(lifetime, 1, kFrame + 1e-3);
    } else {
      EXPECT_EQ(flashes, 0);
    }
  }
}

TEST(SurvivalEnemy, ThrowsItsSpecialsThenReturnsToItsBurstsWithoutWalking) {
  SurvivalArena a(kSurvivalEnemyTemplates[2], {0, 0, 30}, 4);
  const Vector3 start = a.enemy->transform().position();
  std::vector<double> throws;
  double specialsOver = 0;
  bool ran = false;
  std::string last = a.animator->CurrentStateName(0);
  ASSERT_TRUE(a.RunFor(
      [&] {
        const std::string state = a.animator->CurrentStateName(0);
        // A throw is counted on entering the state. The animation stays there for many frames, and
        // without the comparison with `last` each of them would count.
        if (state != last && state == "Throw Grenade Enemy") throws.push_back(a.now());
        last = state;
        ran = ran || a.animator->ReadBool("Run");
        // Marks the first frame back in the Attack state after the second throw; 0 stands for not
        // yet. The checks below expect 4 s between the throws and another 4 s before the bursts
        // return.
        if (specialsOver == 0 && throws.size() == 2 && a.script->survivalEnemyState == SurvivalEnemyState::Attack)
          specialsOver = a.now();
        return specialsOver > 0;
      },
      60));
  ASSERT_EQ(throws.size(), 2u);
  EXPECT_NEAR(throws[1] - throws[0], 4, kFrame + 1e-3);
  EXPECT_NEAR(specialsOver - throws[1], 4, kFrame + 1e-3);
  EXPECT_EQ(a.script->attackCount1, 2) << "refilled";
  EXPECT_EQ(a.script->attackCount2, 2);
  const auto firstCycle = a.Shots().size();
  ASSERT_TRUE(a.RunFor([&] { return a.Shots().size() > firstCycle; }, 10)) << "the bursts come again";
  EXPECT_FALSE(ran);
  EXPECT_FALSE(a.enemy->FindComponent<NavAgent>()->hasPath());
  const Vector3 at = a.enemy->transform().position();  // the agent only holds it on the mesh
  EXPECT_LT(Distance(Vector3{at.x, 0, at.z}, Vector3{start.x, 0, start.z}), 1e-3f) << "never walks";
}

TEST(SurvivalEnemy, TheTemplatesStartWithTheirHealthAndTheDeathStopsTheScript) {
  SurvivalArena a(kSurvivalEnemyTemplates[0]);
  for (const char* name : kSurvivalEnemyTemplates) {
    SCOPED_TRACE(name);
    SceneObject& e = a.Make(name, {20, 0, 20});
    auto* health = e.FindComponent<EnemyHealth>();
    auto* script = e.FindComponent<SurvivalEnemyScript>();
    ASSERT_TRUE(health && script);
    EXPECT_EQ(health->Health, SurvivalStrengthOf(GameManager::Instance()->CampChap).health);
    // Three hits of 30 make 90 and must not kill, the fourth makes 120 and must, so the starting
    // health has to lie above 90 and at most at 120. No frame runs in between: the death disables
    // both components within the call.
    for (int hit = 0; hit < 3; ++hit) health->TakeDamage(30, "non-headshot");  // the starting rifle
    EXPECT_FALSE(health->enemyDied);
    health->TakeDamage(30, "non-headshot");
    EXPECT_TRUE(health->enemyDied);
    EXPECT_FALSE(script->enabled());
    EXPECT_FALSE(health->enabled());
  }
  ASSERT_FALSE(a.hub->GamePlayBacgroundMusic.empty());
  EXPECT_GT(a.device().Subsystem<ClipLibrary>().Get(a.hub->GamePlayBacgroundMusic).length, 0);
}

// Survival grows harder with the chapter: in the shipped levels, a player who does nothing
// but stand or crouch lives through chapter 1's countdown, and one who only takes cover dies
// before the end of every level of chapters 4 to 6. The enemies of a chapter start with that
// chapter's health.
TEST(SurvivalDifficulty, APassivePlayerSurvivesChapterOneButLosesChaptersFourToSix) {
  struct Case {
    std::string level;
    bool crouch;
    bool survives;
  };
  std::vector<Case> cases = {{"Level1.6.1", false, true}, {"Level1.6.1", true, true}};
  // Every level of chapters 4 to 6 is played crouching, and the sixth of each also standing. With
  // the two of chapter 1 that makes 23 runs. Their rising chapter order matters, since the health
  // check below compares each run with the one before.
  for (int chapter = 4; chapter <= 6; ++chapter)
    for (int level = 1; level <= 6; ++level) {
      const std::string name = "Level" + std::to_string(chapter) + "." + std::to_string(level) + ".1";
      cases.push_back({name, true, false});
      if (level == 6) cases.push_back({name, false, false});
    }
  float lastHealth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + (c.crouch ? " crouching" : " standing"));
    test::LevelDevice d;
    d.Launch(c.level);
    ASSERT_TRUE(d.player);
    if (c.crouch) d.player->FindComponent<PlayerMovement>()->OnCrouchUIClick();
    SurvivalManager& manager = *SurvivalManager::Instance();
    const float enemyHealth = manager.enemyHealth.at(0)->Health;
    EXPECT_EQ(enemyHealth, SurvivalStrengthOf(d.hub->CampChap).health);
    EXPECT_GE(enemyHealth, lastHealth) << "enemies start no weaker in a later chapter";
    lastHealth = enemyHealth;
    // At most 6600 frames, 110 s at 60 a second, and the loop leaves as soon as the level is
    // settled. `assigned` marks a win and `assigned2` a loss; if neither is set in time, one of
    // the two expectations below fails.
    for (int frame = 0; frame < 60 * 110 && !manager.assigned && !manager.assigned2; ++frame) d.Frames(1);
    EXPECT_EQ(manager.assigned, c.survives) << "won";
    EXPECT_EQ(manager.assigned2, !c.survives) << "lost";
  }
}

}  // namespace
}  // namespace brakmoor
