// A whole playthrough of the first level by the level pilot, headless at the game's step of
// 1/60 s, from the launch (the hub prepared as the menu prepares it, the level scene loaded,
// the character and the enemies spawned) to the result: the game seconds played per wall
// second (the goal is at least 200 times real time).

#include <benchmark/benchmark.h>

#include "bot/launch.h"
#include "bot/level_pilot.h"
#include "combat/level/manager.h"
#include "platform/time.h"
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

}  // namespace
}  // namespace brakmoor
