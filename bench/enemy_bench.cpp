// Enemies at work: one level frame with twenty enemies attacking the player and their
// bullets, knives, grenades and missiles in flight; building a level's navigation mesh;
// one path query across it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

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
  GameObject& o = w.CreateObject(name);
  o.transform().SetPosition(at);
  o.AddComponent<BoxVolume>(size);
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
  GameManager& hub = t.world().CreateObject("GameManager").AddComponent<GameManager>();
  SetCombatAssets(hub);
  t.Frames(1);
  hub.GettingData = false;
  for (EnemyStrength* s : {&hub.enemy1State, &hub.enemy2State, &hub.enemy3State, &hub.enemy4State})
    *s = {.damage = 1, .fireRate = 6};
  return hub;
}

void BM_LevelFrameWithTwentyEnemiesAttacking(benchmark::State& state) {
  test::TestDevice t(test::GameCatalog());
  Hub(t);
  Level(t.world());
  t.device->Subsystem<NavigationWorld>().Build();
  GameObject* player = t.world().Instantiate(kPlayerTemplates[0], {0, 0, 0});
  // Twenty enemies of the four kinds on a ring around the player, all within sight.
  for (int i = 0; i < 20; ++i) {
    const float angle = 2 * 3.14159265f * static_cast<float>(i) / 20;
    t.world().Instantiate(kEnemyTemplates[i % 4], {20 * std::sin(angle), 0, 20 * std::cos(angle)});
  }
  auto& health = *player->GetComponent<PlayerHealth>();
  // Past the first pauses: bursts, throws, missiles and walks from here on.
  for (int f = 0; f < 60 * 9; ++f) t.device->RunFrame();
  for (auto _ : state) {
    health.health = 1e9f;
    t.device->RunFrame();
  }
  state.counters["objects"] = static_cast<double>(t.world().objectCount());
}
BENCHMARK(BM_LevelFrameWithTwentyEnemiesAttacking)->Unit(benchmark::kMicrosecond);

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
  GameObject& o = t.world().CreateObject("Walker");
  o.transform().SetPosition({-40, 0, -40});
  auto& agent = o.AddComponent<NavAgent>();
  t.Frames(1);
  bool far = false;
  for (auto _ : state) {
    far = !far;
    benchmark::DoNotOptimize(agent.SetDestination(far ? Vector3{40, 0, 40} : Vector3{-30, 0, 35}));
  }
}
BENCHMARK(BM_PathQueryAcrossALevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
