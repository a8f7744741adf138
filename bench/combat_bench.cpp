// One frame of the player in the arena while bullets fly: the character's components, its
// animation controller, camera cast and interface, and the bullets' bodies in the physics step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "combat/projectiles/player_bullet_script.h"
#include "platform/device.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Bullets at 20 units per second cross the arena's half in a second: about one reaches a wall
// each frame and is replaced.
constexpr float kBulletSpeed = 20;

void BM_PlayerFrameWithBulletsInFlight(benchmark::State& state) {
  const auto bullets = static_cast<std::size_t>(state.range(0));
  test::TestDevice t(test::GameCatalog());
  GameManager& hub = t.world().CreateObject("GameManager").Attach<GameManager>();
  SetCombatAssets(hub);
  t.Frames(1);
  hub.GettingData = false;
  hub.ak101 = {.damage = 20, .fireRate = 10, .clipSize = 30, .Level = 1, .ak101diamond = 0};
  hub.KnifeAmount = hub.GrenadeAmount = hub.BazookaAmount = 3;
  t.device->scenes().LoadInBackground(kArenaScene);
  while (t.device->scenes().activeSceneName() != kArenaScene) t.Frames(1);
  t.Frames(1);
  // The player walks in a slow circle, turning by the joystick's sideways pull.
  Input& input = t.device->Subsystem<Input>();
  input.HoldJoystick(*t.world().FindFirstInWorld<Joystick>(), {0.3f, 0.2f});
  t.Frames(1);

  // Bullets fly across the arena from its middle, kept at the wanted number in flight.
  std::vector<Ref<SceneObject>> flying;
  int launched = 0;
  auto topUp = [&] {
    std::erase_if(flying, [](const Ref<SceneObject>& b) { return !b || b->destroying(); });
    while (flying.size() < bullets) {
      // Golden-angle directions at five heights, so that no two bullets start together.
      const float angle = 2.39996f * static_cast<float>(launched);
      const float height = 0.6f + 0.3f * static_cast<float>(launched++ % 5);
      const Vector3 direction = Vector3{std::sin(angle), 0, std::cos(angle)};
      SceneObject* b = t.world().Spawn(kPlayerBulletTemplate, Vector3{0, height, 0} + direction * 2.0f);
      b->FindComponent<PlayerBulletScript>()->LaunchBullet(direction, 20, kBulletSpeed);
      flying.emplace_back(b);
    }
  };
  topUp();
  t.Frames(1);
  for (auto _ : state) {
    t.device->RunFrame();
    state.PauseTiming();
    topUp();
    state.ResumeTiming();
  }
  state.counters["bullets_launched"] = launched;
}
BENCHMARK(BM_PlayerFrameWithBulletsInFlight)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
