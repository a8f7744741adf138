// Loading a level scene as a launch does: the old scene swept, the yard, cover, interface,
// managers and spawn points built, the navigation mesh made, and the manager's first frame
// spawning the character and the enemies.

#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <string>

#include "scenes/level_layouts.h"
#include "support/level_device.h"

namespace brakmoor {
namespace {

// The smallest yard, the shared chapter scenes and the largest yards.
const char* const kLevels[] = {"Level1.1", "Level1.3.1", "Level3.4", "Level6.6", "Level6.6.1"};

void BM_LoadLevelScene(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  state.SetLabel(level);
  test::LevelDevice d;
  for (auto _ : state) d.Launch(level);
}
BENCHMARK(BM_LoadLevelScene)->DenseRange(0, std::size(kLevels) - 1)->Unit(benchmark::kMillisecond);

// The slowest of all 62 level scenes, one load each.
void BM_LoadEveryLevelSceneSlowest(benchmark::State& state) {
  test::LevelDevice d;
  double slowest = 0;
  std::string which;
  for (auto _ : state) {
    for (const SceneLayout& s : LevelLayouts()) {
      if (s.levels.empty()) continue;  // the match yard
      const auto start = std::chrono::steady_clock::now();
      d.Launch(s.levels.front().level);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (ms > slowest) slowest = ms, which = s.scene;
    }
  }
  state.counters["slowest_ms"] = slowest;
  state.SetLabel(which);
}
BENCHMARK(BM_LoadEveryLevelSceneSlowest)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brakmoor
