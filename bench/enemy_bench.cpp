// Enemies at work: one level frame with 0 to 40 enemies attacking the player, their bullets,
// knives, grenades and missiles in flight, so the growth of the frame with the enemy count
// shows; building a level's navigation mesh; one path query across it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "combat/player/player_health.h"
#include "platform/device.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

constexpr float kLevelSize = 100;

void Box(World& w, const std::string& name, Vector3 at, Vector3 size) {
  SceneObject& o = w.CreateObject(name);
  o.transform().SetPosition(at);
  o.Attach<BoxVolume>(size);
}

// A floor with a grid of 36 crates and four long walls.
void Level(World& w) {
  Box(w, "Floor", {0, -0.5f, 0}, {kLevelSize, 1, kLevelSize});
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      Box(w, "Crate", {-37.5f + 15.0f * static_cast<float>(i), 0.75f, -37.5f + 15.0f * static_cast<float>(j)},
          {2, 1.5f, 2});
  Box(w, "WallA", {-10, 1.5f, 25}, {40, 3, 1});
  Box(w, "WallB", {10, 1.5f, -25}, {40, 3, 1});
  Box(w, "WallC", {25, 1.5f, 10}, {1, 3, 30});
  Box(w, "WallD", {-25, 1.5f, -10}, {1, 3, 30});
}

GameManager& Hub(test::TestDevice& t) {
  GameManager& hub = t.world().CreateObject("GameManager").Attach<GameManager>();
  SetCombatAssets(hub);
  t.Frames(1);
  hub.GettingData = false;
  for (EnemyStrength* s : {&hub.enemy1State, &hub.enemy2State, &hub.enemy3State, &hub.enemy4State})
    *s = {.damage = 1, .fireRate = 6};
  return hub;
}

bool IsEnemyShot(const SceneObject& o) {
  for (const char* name : {kEnemyBulletTemplate, kEnemyKnifeTemplate, kEnemyGrenadeTemplate, kEnemyMissileTemplate})
    if (o.name() == name) return true;
  return false;
}

// The player stands in the middle with a health so large that the enemies never kill it and
// every hit still counts (a float holds whole numbers exactly up to 2^24); the enemies stand on
// a ring around it, all within sight. Before the timed frames, 40 s of play (past the first
// bursts, the special weapons, and the walks that follow them) must show the enemies
// shooting, hitting and walking their paths; the timed frames go on from there.
void BM_LevelFrameWithEnemiesAttacking(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  test::TestDevice t(test::GameCatalog());
  Hub(t);
  Level(t.world());
  t.device->Subsystem<NavigationWorld>().Build();
  SceneObject* player = t.world().Spawn(kPlayerTemplates[0], {0, 0, 0});
  std::vector<Ref<SceneObject>> ring;
  std::vector<Vector3> starts;
  for (int i = 0; i < enemies; ++i) {
    const float angle = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(enemies);
    starts.push_back({20 * std::sin(angle), 0, 20 * std::cos(angle)});
    ring.emplace_back(t.world().Spawn(kEnemyTemplates[i % 4], starts.back()));
  }
  auto& health = *player->FindComponent<PlayerHealth>();
  constexpr float kPlentyOfHealth = 1e6f;
  health.health = kPlentyOfHealth;

  std::set<const SceneObject*> shots;
  std::vector<bool> walkedOne(ring.size(), false);
  for (int f = 0; f < 60 * 40; ++f) {
    t.device->RunFrame();
    for (SceneObject* o : t.world().RootObjects())
      if (IsEnemyShot(*o)) shots.insert(o);
    for (std::size_t i = 0; i < ring.size(); ++i)
      if (ring[i] && Distance(ring[i]->transform().position(), starts[i]) > 1) walkedOne[i] = true;
  }
  const auto walked = std::count(walkedOne.begin(), walkedOne.end(), true);
  const float damageBefore = kPlentyOfHealth - health.health;
  if (enemies > 0 && walked == 0) return state.SkipWithError("no enemy walked a path");
  if (enemies > 0 && shots.empty()) return state.SkipWithError("no enemy shot");
  if (enemies > 0 && damageBefore <= 0) return state.SkipWithError("no enemy hit the player");

  const float healthBefore = health.health;
  for (auto _ : state) t.device->RunFrame();
  const double damage = static_cast<double>(healthBefore - health.health);
  if (health.playerDied) return state.SkipWithError("the player died");

  state.counters["enemies"] = enemies;
  state.counters["walked"] = static_cast<double>(walked);
  state.counters["damage_in_40s"] = static_cast<double>(damageBefore);
  state.counters["shots_in_40s"] = static_cast<double>(shots.size());
  state.counters["damage_per_game_s"] = damage / (static_cast<double>(state.iterations()) / 60.0);
  state.counters["objects"] = static_cast<double>(t.world().objectCount());
}
BENCHMARK(BM_LevelFrameWithEnemiesAttacking)->Arg(0)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_NavigationMeshOfALevel(benchmark::State& state) {
  test::TestDevice t;
  Level(t.world());
  auto& navigation = t.device->Subsystem<NavigationWorld>();
  for (auto _ : state) benchmark::DoNotOptimize(navigation.Build());
}
BENCHMARK(BM_NavigationMeshOfALevel)->Unit(benchmark::kMillisecond);

void BM_PathQueryAcrossALevel(benchmark::State& state) {
  test::TestDevice t;
  Level(t.world());
  t.device->Subsystem<NavigationWorld>().Build();
  SceneObject& o = t.world().CreateObject("Walker");
  o.transform().SetPosition({-40, 0, -40});
  auto& agent = o.Attach<NavAgent>();
  t.Frames(1);
  bool far = false;
  for (auto _ : state) {
    far = !far;
    benchmark::DoNotOptimize(agent.SetGoal(far ? Vector3{40, 0, 40} : Vector3{-30, 0, 35}));
  }
}
BENCHMARK(BM_PathQueryAcrossALevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
