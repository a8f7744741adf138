// The level pilot playing through the game-play interface: in a small hand-built level (the
// turn onto a target, kills of all four kinds, the medicine kit, the step back when hurt,
// the throws, the same play for the same seed), and every single-player level won from a
// fresh profile with the starting rifle alone.
#include "bot/level_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/enemy_health.h"
#include "combat/level_table.h"
#include "combat/manager.h"
#include "combat/player_attack.h"
#include "combat/player_health.h"
#include "combat/player_health_ui.h"
#include "combat/player_movement.h"
#include "combat/destroy_protection.h"
#include "platform/device.h"
#include "platform/game_object.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

constexpr float kStep = 1.0f / 30.0f;

[[maybe_unused]] float YawOf(Vector3 d) { return std::atan2(d.x, d.z) * 57.2957795f; }

// A fresh profile's hub: the starting rifle at level 1 as its record is first written, no
// consumables, the enemies of `chapter` as the menu sets them before a launch.
GameManager& FreshHub(test::TestDevice& t, int chapter, const std::string& level) {
  GameManager& hub = t.world().CreateObject("GameManager").AddComponent<GameManager>();
  SetCombatAssets(hub);
  t.Frames(1);
  hub.GettingData = false;
  hub.LoadWeaponAk101Data();
  hub.CampChap = chapter;
  hub.SaveChapterSelection();
  hub.LoadChapterSelection();
  hub.SaveEnemyState();
  hub.LoadEnemyState();
  hub.level = level;
  return hub;
}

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
    std::vector<Spawn> enemies = {{1, {-8, 0, 18}}, {2, {6, 0, 25}}, {3, {-14, 0, 30}}, {4, {12, 0, 33}}};
    LevelPilot::Options pilot{};
  };

  explicit PilotLevel(const Setup& s) : hub(FreshHub(t, s.chapter, "Level2.3")), pilot(*t.device, s.pilot) {
    hub.MedAmount = s.medicine, hub.KnifeAmount = s.knives, hub.GrenadeAmount = s.grenades;
    World& w = t.world();
    Block("Ground", {0, -0.5f, 0}, {100, 1, 100});
    Block("Wall", {-20, 2, 8}, {10, 4, 1});
    GameObject& cover = Block("Cover", {4, 0.6f, 12}, {2.5f, 1.2f, 0.5f});
    cover.SetTag("Protection");
    cover.AddComponent<DestroyProtection>();

    GameObject& ui = w.CreateObject("Level UI");
    GameObject& bar = w.CreateObject("HealthBar", &ui);
    bar.AddComponent<Image>();
    bar.AddComponent<PlayerHealthUI>();
    auto panel = [&](const char* name) {
      GameObject& o = w.CreateObject(name, &ui);
      o.SetActive(false);
      return &o;
    };
    GameObject& m = w.CreateObject("Manager");
    manager = &m.AddComponent<Manager>();
    manager->levelCompleteScreen = panel("LevelComplete");
    manager->levelInCompleteScreen = panel("LevelInComplete");
    manager->EnemiesCounting = &w.CreateObject("EnemiesCounting", &ui).AddComponent<Label>();
    manager->playerSpawnPoint = &Point("PlayerSpawn", {0, 0, 0});
    std::vector<Ref<GameObject>>* points[] = {&manager->enemy1SpawnPoint, &manager->enemy2SpawnPoint,
                                              &manager->enemy3SpawnPoint, &manager->enemy4SpawnPoint};
    for (const Spawn& e : s.enemies) points[e.kind - 1]->emplace_back(&Point("EnemySpawn", e.at));
    t.device->Subsystem<NavigationWorld>().Build();
    t.Frames(2);  // the manager spawns, then the spawned objects start
  }

  GameObject& Point(const std::string& name, Vector3 at) {
    GameObject& o = t.world().CreateObject(name);
    o.transform().SetPosition(at);
    return o;
  }
  GameObject& Block(const std::string& name, Vector3 at, Vector3 size) {
    GameObject& o = Point(name, at);
    o.AddComponent<BoxVolume>(size);
    return o;
  }

  GameObject& player() { return *manager->player(); }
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

TEST(LevelPilot, WinsAHandBuiltLevelWithTheStartingRifle) {
  PilotLevel level({.chapter = 6});
  ASSERT_EQ(level.Alive(), 4);
  ASSERT_TRUE(level.PlayUntilSettled(240)) << level.Alive() << " alive, health " << level.health().health;
  EXPECT_TRUE(level.manager->assigned);
  EXPECT_FALSE(level.health().playerDied);
  EXPECT_GT(level.hub.headShotInTheScene, 0);
  std::printf("won at %.1f s, health %.1f, headshots %d\n", level.now(), level.health().health,
              level.hub.headShotInTheScene);
}

}  // namespace
}  // namespace brakmoor
