// A whole playthrough of the first level by the level pilot, headless at the game's step of
// 1/60 s, from the launch (the hub prepared as the menu prepares it, the level scene loaded,
// the character and the enemies spawned) to the result: the game seconds played per wall
// second (the goal is at least 200 times real time). Beside it, the same playthrough with and
// without every frame presented to the null renderer through the scene and interface writers,
// alternately in one run: what drawing's game side costs a headless run (the client presents
// every frame so).

#include <benchmark/benchmark.h>

#include <chrono>

#include "bot/launch.h"
#include "bot/level_pilot.h"
#include "combat/level/manager.h"
#include "platform/ui/interface_writer.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/time.h"
#include "scenes/sprite_art.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

constexpr const char* kLevel = "Level1.1";
constexpr float kStep = 1.0f / 60.0f;  // the game's rate
constexpr double kBudget = 300;        // game seconds

void BM_LevelPlaythrough(benchmark::State& state) {
  if (!test::HasLevelScene(kLevel)) return state.SkipWithError("no scene for Level1.1");
  double played = 0;
  int plays = 0, won = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      test::TestDevice t(test::GameCatalog(), kStep);
      const double start = t.device->time().time;
      state.ResumeTiming();
      test::LaunchFresh(t, kLevel);
      Manager* manager = Manager::Instance();
      if (!manager) return state.SkipWithError("the level has no manager");
      LevelPilot pilot(*t.device, {.seed = 1});
      while (!manager->assigned && !manager->assigned2 && t.device->time().time - start < kBudget) {
        pilot.Step();
        t.device->RunFrame();
      }
      state.PauseTiming();
      played += t.device->time().time - start;
      ++plays;
      if (!manager->assigned && !manager->assigned2)
        return state.SkipWithError("the pilot did not end the level within the budget");
      if (manager->assigned) ++won;
    }
    state.ResumeTiming();
  }
  // Per second of the benchmark's CPU time (the wall clock's on an idle machine).
  state.counters["game_s_per_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
  state.counters["game_s_per_play"] = played / plays;
  state.counters["won"] = static_cast<double>(won) / plays;
}
BENCHMARK(BM_LevelPlaythrough)->Unit(benchmark::kMillisecond);

// One playthrough by the pilot of seed 1 (the same game each time); its wall seconds, or a
// negative number when the pilot did not end the level (or the fonts are missing).
double TimedPlay(bool present) {
  std::unique_ptr<InterfaceWriter> writer;  // outlives the device it draws
  test::TestDevice t(test::GameCatalog(), kStep);
  if (present) {
    auto fonts = Fonts::Open(Fonts::kDefaultFolder, nullptr);
    if (!fonts) return -1;
    writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
    writer->Install(*t.device);
  }
  const double start = t.device->time().time;
  const auto wall = std::chrono::steady_clock::now();
  test::LaunchFresh(t, kLevel);
  Manager* manager = Manager::Instance();
  if (!manager) return -1;
  LevelPilot pilot(*t.device, {.seed = 1});
  while (!manager->assigned && !manager->assigned2 && t.device->time().time - start < kBudget) {
    pilot.Step();
    t.device->RunFrame();
    if (present) t.device->Subsystem<Rendering>().Present();
  }
  if (!manager->assigned && !manager->assigned2) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
}

void BM_LevelPlaythroughNullRenderer(benchmark::State& state) {
  if (!test::HasLevelScene(kLevel)) return state.SkipWithError("no scene for Level1.1");
  double headless = 0, presented = 0;
  for (auto _ : state) {
    const double a = TimedPlay(false), b = TimedPlay(true);
    if (a < 0 || b < 0) return state.SkipWithError("the pilot did not end the level within the budget, or no fonts");
    headless += a, presented += b;
    state.SetIterationTime(a + b);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["headless_ms"] = headless / n * 1e3;
  state.counters["null_renderer_ms"] = presented / n * 1e3;
  state.counters["ratio"] = presented / headless;
}
BENCHMARK(BM_LevelPlaythroughNullRenderer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace
}  // namespace brakmoor
