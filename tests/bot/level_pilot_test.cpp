// The level pilot playing through the game-play interface: in a small hand-built level (the
// turn onto a target, kills of all four kinds, the medicine kit, the step back when hurt, the
// chosen joystick, out of a blast's reach, the throws, the same play for the same seed), one
// pilot for two levels in turn, and every single-player level won from a fresh profile with
// the starting rifle alone.
#include "bot/level_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bot/launch.h"
#include "combat/enemies/enemy_health.h"
#include "combat/level/level_table.h"
#include "combat/level/manager.h"
#include "combat/level/survival_manager.h"
#include "combat/player/camera_script.h"
#include "combat/player/player_health.h"
#include "combat/player/player_health_ui.h"
#include "combat/player/player_movement.h"
#include "combat/projectiles/bullet_script.h"
#include "combat/projectiles/destroy_protection.h"
#include "combat/projectiles/enemy_explosion.h"
#include "combat/projectiles/enemy_grenade_script.h"
#include "combat/projectiles/enemy_knife_script.h"
#include "combat/projectiles/enemy_missile.h"
#include "combat/weapons/player_attack.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

constexpr float kStep = 1.0f / 30.0f;

float YawOf(Vector3 d) { return std::atan2(d.x, d.z) * 57.2957795f; }

struct Spawn {
  int kind;  // 1 to 4
  Vector3 at;
};

// Ground, a wall and a cover piece, the level interface and a Campaign manager with the
// player at the origin facing +z.
struct PilotLevel {
  struct Setup {
    int chapter = 1;
    int medicine = 0, knives = 0, grenades = 0;
    int joystick = 0;  // the setting: fixed, floating, variable
    std::vector<Spawn> enemies = {{1, {-8, 0, 18}}, {2, {6, 0, 25}}, {3, {-14, 0, 30}}, {4, {12, 0, 33}}};
    LevelPilot::Options pilot{};
  };

  explicit PilotLevel(const Setup& s) : hub(test::FreshHub(t, s.chapter, "Level2.3")), pilot(*t.device, s.pilot) {
    hub.MedAmount = s.medicine, hub.KnifeAmount = s.knives, hub.GrenadeAmount = s.grenades;
    hub.JoystickMode = s.joystick;
    World& w = t.world();
    Block("Ground", {0, -0.5f, 0}, {100, 1, 100});
    Block("Wall", {-20, 2, 8}, {10, 4, 1});
    SceneObject& cover = Block("Cover", {4, 0.6f, 12}, {2.5f, 1.2f, 0.5f});
    cover.SetTag("Protection");
    cover.Attach<DestroyProtection>();

    SceneObject& ui = w.CreateObject("Level UI");
    SceneObject& bar = w.CreateObject("HealthBar", &ui);
    bar.Attach<Image>();
    bar.Attach<PlayerHealthUI>();
    auto panel = [&](const char* name) {
      SceneObject& o = w.CreateObject(name, &ui);
      o.SetActive(false);
      return &o;
    };
    SceneObject& m = w.CreateObject("Manager");
    manager = &m.Attach<Manager>();
    manager->levelCompleteScreen = panel("LevelComplete");
    manager->levelInCompleteScreen = panel("LevelInComplete");
    manager->EnemiesCounting = &w.CreateObject("EnemiesCounting", &ui).Attach<Label>();
    manager->playerSpawnPoint = &Point("PlayerSpawn", {0, 0, 0});
    std::vector<Ref<SceneObject>>* points[] = {&manager->enemy1SpawnPoint, &manager->enemy2SpawnPoint,
                                              &manager->enemy3SpawnPoint, &manager->enemy4SpawnPoint};
    for (const Spawn& e : s.enemies) points[e.kind - 1]->emplace_back(&Point("EnemySpawn", e.at));
    t.device->Subsystem<NavigationWorld>().Build();
    t.Frames(2);  // the manager spawns, then the spawned objects start
  }

  SceneObject& Point(const std::string& name, Vector3 at) {
    SceneObject& o = t.world().CreateObject(name);
    o.transform().SetPosition(at);
    return o;
  }
  SceneObject& Block(const std::string& name, Vector3 at, Vector3 size) {
    SceneObject& o = Point(name, at);
    o.Attach<BoxVolume>(size);
    return o;
  }

  SceneObject& player() { return *manager->player(); }
  PlayerHealth& health() { return *manager->playerHealth; }
  double now() const { return t.device->time().time; }
  void Frame() {
    pilot.Step();
    t.device->RunFrame();
  }
  // Plays until the level is settled or `seconds` of game time have passed.
  bool PlayUntilSettled(double seconds) {
    const double until = now() + seconds;
    while (!manager->assigned && !manager->assigned2 && now() < until) Frame();
    return manager->assigned || manager->assigned2;
  }
  int Alive() const {
    int n = 0;
    for (const auto& e : manager->enemyHealth)
      if (e && !e->enemyDied) ++n;
    return n;
  }

  test::TestDevice t{test::GameCatalog(), kStep};
  GameManager& hub;
  Manager* manager = nullptr;
  LevelPilot pilot;
};

// Chapter 1 and the strongest chapter, both from a fresh profile: every enemy killed, mostly
// by headshots, and the player alive.
TEST(LevelPilot, WinsAHandBuiltLevelWithTheStartingRifle) {
  for (int chapter : {1, 6}) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    PilotLevel level({.chapter = chapter});
    ASSERT_EQ(level.Alive(), 4);
    ASSERT_TRUE(level.PlayUntilSettled(240)) << level.Alive() << " alive, health " << level.health().health;
    EXPECT_TRUE(level.manager->assigned);
    EXPECT_FALSE(level.health().playerDied);
    const float perHeadshot = 2 * level.hub.ak101.damage;
    EXPECT_GE(level.hub.headShotInTheScene, 4 * static_cast<int>(std::ceil(level.hub.enemyHealth / perHeadshot)) / 2);
  }
}

// A lone enemy to the side or behind: the look drag turns the player onto it without
// passing it, and the first bullet is a headshot.
TEST(LevelPilot, TurnsOntoATargetWithoutOvershootAndHitsTheHead) {
  for (Vector3 at : {Vector3{20, 0, 0}, Vector3{-12, 0, -20}, Vector3{3, 0, 30}}) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.z));
    PilotLevel level({.enemies = {{1, at}}});
    // Bullets leave the muzzle along the view: the error is the view's yaw off the line
    // from the muzzle to the head.
    PlayerAttack& attack = *level.manager->playerAttack;
    auto error = [&] {
      const Vector3 muzzle = attack.weaponManager->SlotFields(0).position->get()->transform().position();
      const Vector3 view = level.player().FindComponent<PlayerMovement>()->cameraScript->transform().forward();
      float e = YawOf(at + Vector3{0, 1.65f, 0} - muzzle) - YawOf(view);
      while (e > 180) e -= 360;
      while (e < -180) e += 360;
      return e;
    };
    const float first = error();
    float last = first;
    int frames = 0;
    while (std::abs(last) > 0.5f && frames < 30) {
      level.Frame();
      const float e = error();
      EXPECT_LE(std::abs(e), std::abs(last) + 0.05f) << "frame " << frames;
      EXPECT_GE(e * first, -0.25f) << "passed the target at frame " << frames;
      last = e, ++frames;
    }
    EXPECT_LT(std::abs(last), 0.5f);
    EXPECT_LE(frames, 8);
    while (level.hub.diamondsInTheScene == 0 && level.now() < 5) level.Frame();
    EXPECT_EQ(level.hub.headShotInTheScene, 1);
  }
}

struct MedicineCase {
  float health;
  int kits;
  float healthAfter;
  int kitsAfter;
};

// The kit is tapped only below 75 and only while the button shows one.
TEST(LevelPilot, TapsTheMedicineKitBelow75WhileOneRemains) {
  const MedicineCase cases[] = {{80, 2, 80, 2}, {60, 2, 100, 1}, {20, 3, 90, 2}, {60, 0, 60, 0}};
  for (const MedicineCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.health) + " with " + std::to_string(c.kits));
    // One enemy out of its sight range: nothing hurts the player meanwhile.
    PilotLevel level({.medicine = c.kits, .enemies = {{1, {0, 0, 70}}}});
    level.health().TakeDamage(100 - c.health);
    for (int i = 0; i < 15; ++i) level.Frame();
    EXPECT_FLOAT_EQ(level.health().health, c.healthAfter);
    EXPECT_EQ(level.hub.medicineInitialize, c.kitsAfter);
  }
}

// Badly hurt with no kit, it steps back from the enemy it fights (unhurt it steps around it),
// then turns on it again.
TEST(LevelPilot, StepsBackWhenBadlyHurt) {
  for (bool hurt : {true, false}) {
    SCOPED_TRACE(hurt ? "hurt" : "unhurt");
    PilotLevel level({.enemies = {{1, {0, 0, 20}}}});
    for (int i = 0; i < 10; ++i) level.Frame();
    auto distance = [&] { return Distance(level.player().transform().position(), Vector3{0, 0, 20}); };
    const float before = distance();
    if (hurt) level.health().TakeDamage(70);
    for (int i = 0; i < 40; ++i) level.Frame();
    const float back = distance() - before;
    if (hurt) {
      EXPECT_GT(back, 1.5f);
    } else {
      EXPECT_LT(std::abs(back), 0.5f);
    }
    EXPECT_TRUE(level.PlayUntilSettled(60));
    EXPECT_TRUE(level.manager->assigned);
  }
}

// A far enemy: it walks toward it with whichever joystick the setting shows.
TEST(LevelPilot, WalksWithTheJoystickTheSettingChooses) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("joystick " + std::to_string(mode));
    PilotLevel level({.joystick = mode, .enemies = {{1, {0, 0, 70}}}});
    auto distance = [&] { return Distance(level.player().transform().position(), Vector3{0, 0, 70}); };
    const float before = distance();
    for (int i = 0; i < 90; ++i) level.Frame();
    EXPECT_LT(distance(), before - 4);
  }
}

// A blast on its way to the enemy: it keeps out of its reach.
TEST(LevelPilot, LeavesTheReachOfABlast) {
  PilotLevel level({.enemies = {{1, {0, 0, 70}}}});
  const Vector3 at = level.player().transform().position() + Vector3{0.8f, 0, 2};
  ASSERT_NE(level.t.world().Spawn(kEnemyBlastTemplate, at), nullptr);
  for (int i = 0; i < 30; ++i) level.Frame();
  const Vector3 p = level.player().transform().position();
  EXPECT_GT(Distance(Vector3{p.x, 0, p.z}, Vector3{at.x, 0, at.z}), 3.5f);
}

// With knives and grenades on hand, a close group draws both throws when the options allow
// them, and none when they do not.
TEST(LevelPilot, ThrowsKnivesAndGrenadesOnlyWhenAllowed) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    PilotLevel level({.chapter = 4,
                      .knives = 2,
                      .grenades = 2,
                      .enemies = {{1, {-1.5f, 0, 10}}, {1, {1.5f, 0, 10}}, {2, {0, 0, 11.5f}}},
                      .pilot = {.throwGrenades = allowed, .throwKnives = allowed}});
    ASSERT_TRUE(level.PlayUntilSettled(120));
    EXPECT_TRUE(level.manager->assigned);
    EXPECT_EQ(level.hub.knifeInitialize < 2, allowed);
    EXPECT_EQ(level.hub.grenadeInitialize < 2, allowed);
  }
}

// The same seed plays the same level frame for frame.
TEST(LevelPilot, PlaysTheSameForTheSameSeed) {
  auto play = [] {
    PilotLevel level({.chapter = 3, .knives = 1, .grenades = 1, .pilot = {.seed = 7}});
    level.PlayUntilSettled(240);
    return std::tuple(level.t.device->time().frameCount, level.health().health, level.hub.headShotInTheScene);
  };
  EXPECT_EQ(play(), play());
}

// ---- Every level

// What hurt the player, by the enemy projectile near it when its health fell: told when a
// level is lost, for the level's maker.
struct DamageLog {
  std::map<std::string, float> byKind;
  float lastHealth = 100;
  std::vector<std::string> near;

  void Watch(World& world, const SceneObject& player, float health) {
    if (health < lastHealth) {
      const std::string kind = near.empty() ? "unknown" : near.front();
      byKind[kind] += lastHealth - health;
    }
    lastHealth = health;
    near.clear();
    const Vector3 at = player.transform().position();
    auto look = [&]<class T>(const char* kind) {
      for (T* c : world.FindAllInWorld<T>())
        if (Distance(c->transform().position(), at) < 6) near.push_back(kind);
    };
    look.template operator()<EnemyMissile>("bazooka missile (kind 4)");
    look.template operator()<EnemyExplosion>("blast (kind 3 or 4)");
    look.template operator()<EnemyGrenadeScript>("grenade (kind 3)");
    look.template operator()<EnemyKnifeScript>("knife (kind 2)");
    look.template operator()<BulletScript>("rifle bullets");
  }
  std::string Report() const {
    std::string out;
    for (const auto& [kind, damage] : byKind) out += " " + kind + " " + std::to_string(static_cast<int>(damage));
    return out.empty() ? " none" : out;
  }
};

std::vector<std::string> EveryLevelName() {
  std::vector<std::string> names;
  for (bool survival : {false, true})
    for (int chapter = 1; chapter <= 6; ++chapter)
      for (int l = 1; l <= 6; ++l) names.push_back(LevelName({chapter, l, survival}));
  return names;
}

// Game seconds a Campaign level may take; a Survival level is played to its countdown's end.
constexpr double kCampaignBudget = 300, kSurvivalSlack = 30;

struct PlayResult {
  bool won = false, lost = false;
  double seconds = 0;
  float health = 0;
  int alive = 0, kills = 0;
};

// One play of a level from its launch; `damage`, when given, follows what hurts the player.
PlayResult Play(const std::string& name, DamageLog* damage = nullptr) {
  test::TestDevice t(test::GameCatalog(), kStep);
  GameManager& hub = test::LaunchFresh(t, name);
  Manager* campaign = Manager::Instance();
  SurvivalManager* survival = SurvivalManager::Instance();
  SceneObject* player = campaign ? campaign->player() : survival ? survival->player() : nullptr;
  EXPECT_NE(player, nullptr) << name << ": no level to play";
  if (!player) return {};
  PlayerHealth& health = *player->FindComponent<PlayerHealth>();
  auto won = [&] { return campaign ? campaign->assigned : survival->assigned; };
  auto lost = [&] { return campaign ? campaign->assigned2 : survival->assigned2; };

  LevelPilot pilot(*t.device, {.seed = 1});
  const double until = t.device->time().time + (campaign ? kCampaignBudget : survival->startingTime + kSurvivalSlack);
  while (!won() && !lost() && t.device->time().time < until) {
    pilot.Step();
    t.device->RunFrame();
    if (damage) damage->Watch(t.world(), *player, health.health);
  }
  PlayResult r;
  r.won = won() && !health.playerDied;
  r.lost = lost();
  r.seconds = t.device->time().time;
  r.health = health.health;
  for (const EnemyHealth* e : t.world().FindAllInWorld<EnemyHealth>())
    if (!e->enemyDied) ++r.alive;
  r.kills = hub.KillsInTheScene;
  return r;
}

struct EveryLevel : ::testing::TestWithParam<std::string> {};

// Launched as the menu launches it, from a fresh profile with the starting rifle and no
// consumables, the pilot wins the level alive: a Campaign level within the budget, a
// Survival level at its countdown's end. A lost level is played again (the same play, the
// same seed) to tell what hurt the player.
TEST_P(EveryLevel, IsWonWithTheStartingRifle) {
  const std::string& name = GetParam();
  if (!test::HasLevelScene(name)) GTEST_SKIP() << "no scene for " << name << " yet";
  const PlayResult r = Play(name);
  if (r.won) return;
  DamageLog damage;
  Play(name, &damage);
  ADD_FAILURE() << name << ": " << (r.lost ? "lost" : "not settled") << " at " << r.seconds << " s game time, "
                << r.kills << " enemies killed, " << r.alive << " alive, health " << r.health << ", damage by"
                << damage.Report();
}

INSTANTIATE_TEST_SUITE_P(LevelPilot, EveryLevel, ::testing::ValuesIn(EveryLevelName()), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n)
    if (c == '.') c = '_';
  return n;
});

// One pilot for two levels in turn, as the bot's runner keeps it: the fingers it held when the
// first was won do not hold up the second.
TEST(LevelPilot, PlaysOneLevelAfterAnother) {
  if (!test::HasLevelScene("Level2.1")) GTEST_SKIP() << "no level scenes yet";
  test::TestDevice t(test::GameCatalog(), kStep);
  GameManager& hub = test::LaunchFresh(t, "Level2.1");
  LevelPilot pilot(*t.device, {.seed = 3});
  auto play = [&] {
    Manager* manager = Manager::Instance();
    const double until = t.device->time().time + kCampaignBudget;
    while (manager && !manager->assigned && !manager->assigned2 && t.device->time().time < until) {
      pilot.Step();
      t.device->RunFrame();
    }
    return manager && manager->assigned;
  };
  ASSERT_TRUE(play());
  // The next launch, as the menu makes it: time running again, the level named, its scene.
  t.device->time().timeScale = 1;
  hub.level = "Level2.2";
  t.device->scenes().LoadInBackground(LevelSceneName(hub.level));
  for (int i = 0; i < 10; ++i) {
    pilot.Step();
    t.device->RunFrame();
  }
  ASSERT_EQ(t.device->scenes().activeSceneName(), "Level2.2");
  SceneObject* player = Manager::Instance()->player();
  float walked = 0;
  for (int i = 0; i < 90; ++i) {
    const Vector3 before = player->transform().position();
    pilot.Step();
    t.device->RunFrame();
    walked += Distance(player->transform().position(), before);
  }
  EXPECT_GT(walked, 3) << "the joystick did not move it";
  EXPECT_TRUE(play());
}

}  // namespace
}  // namespace brakmoor
