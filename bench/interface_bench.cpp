// The interface's share of a frame at 1280x720: the canvases written into the overlay (text
// laid out once and kept, images made once) for the busiest menu panel and for a level with
// every control shown. The renderer is the null one: this is the game side's work; the GL
// side's cost of the overlay is in the window's frame benchmarks.
#include <benchmark/benchmark.h>

#include "bot/launch.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/input.h"
#include "platform/ui/interface_writer.h"
#include "platform/world.h"
#include "scenes/sprite_art.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

std::unique_ptr<InterfaceWriter> Writer(Device& device, benchmark::State& state) {
  std::string error;
  auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
  if (!fonts) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  Rendering& r = device.Subsystem<Rendering>();
  r.SetRenderer(std::make_shared<NullRenderer>());
  r.SetDrawableSize(1280, 720);
  auto w = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
  w->Install(device);
  return w;
}

void Measure(benchmark::State& state, Device& device) {
  Rendering& r = device.Subsystem<Rendering>();
  r.Present();  // images and glyphs made once
  for (auto _ : state) r.Present();
  state.counters["quads"] = static_cast<double>(r.lastFrame().overlay.quads.size());
}

void BM_InterfaceMenuWeaponsPanel(benchmark::State& state) {
  test::TestDevice t(test::GameCatalog());
  std::string error;
  auto services = test::WireTestServices(t, &error);
  if (!services) return state.SkipWithError(error.c_str());
  auto writer = Writer(*t.device, state);
  if (!writer) return;
  t.device->Boot();
  for (int i = 0; i < 300 && t.device->scenes().activeBuildIndex() != 1; ++i) t.Frames(1);
  t.Frames(30);
  SceneObject* tab = t.world().Find("WeaponTab");
  if (!tab || !t.device->Subsystem<Input>().Tap(*tab)) return state.SkipWithError("no weapons tab");
  t.Frames(3);
  Measure(state, *t.device);
}
BENCHMARK(BM_InterfaceMenuWeaponsPanel)->Unit(benchmark::kMillisecond);

void BM_InterfaceLevel(benchmark::State& state) {
  test::TestDevice t(test::GameCatalog());
  auto writer = Writer(*t.device, state);
  if (!writer) return;
  test::LaunchFresh(t, "Level1.1");
  t.Frames(10);
  Measure(state, *t.device);
}
BENCHMARK(BM_InterfaceLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brakmoor
