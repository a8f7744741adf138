// From boot to the first frame of the main menu, headless on the embedded services: the
// version check, the guest sign-in, the statistics read and the menu load.

#include <benchmark/benchmark.h>

#include "platform/world.h"
#include "scenes/scenes.h"
#include "support/embedded_game.h"

namespace brakmoor {
namespace {

void BM_BootToMenu(benchmark::State& state) {
  Catalog catalog;
  RegisterScenes(catalog);
  test::TempDir dir;  // the same data folder each time: a returning player on a warm machine
  long frames = 0;
  for (auto _ : state) {
    test::EmbeddedGame game(catalog, dir.path());
    if (!game.services) return state.SkipWithError(game.error.c_str());
    Device& device = game.device;
    device.Boot();
    frames = 0;
    while (device.scenes().activeBuildIndex() != 1 && frames < 600) {
      device.RunFrame();
      ++frames;
    }
    device.RunFrame();  // the menu's first frame
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_BootToMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brakmoor
