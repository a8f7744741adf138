// Frames drawn in a window at 1280x720 (under xvfb-run: Mesa's software renderer): the heaviest
// level with every enemy alive and fighting, a chapter-1 level and the main menu, each frame
// the game's step and its drawing, the interface included; beside them the same level without
// the aiming and hit feedback, and the same level's step alone; and what the interface adds to the same frame (the menu's rifles panel, a level with
// every control). The counters say what was drawn (draw calls, triangles, mesh items) and on
// how many cores; the label names the GL renderer. With BRAKMOOR_BENCH_SHOTS=DIR each drawn
// benchmark leaves a picture of its last frame in DIR (NAME.png), to look at what was measured.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/brakmoor_window_bench

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot/launch.h"
#include "combat/level/manager.h"
#include "combat/player/crosshair.h"
#include "combat/player/hurt_indicator.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/input.h"
#include "platform/ui/interface_writer.h"
#include "platform/window/game_window.h"
#include "platform/window/gl_renderer.h"
#include "scenes/sprite_art.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct BenchWindow {
  std::unique_ptr<GameWindow> window;
  std::shared_ptr<GlRenderer> renderer;
  std::string why;

  static BenchWindow& Get() {
    static BenchWindow w = [] {
      BenchWindow b;
      WindowOptions o;
      o.vsync = false;
      b.window = GameWindow::Open(o, &b.why);
      return b;
    }();
    return w;
  }
  // Gives the device a renderer of its own in the window: a renderer keeps the images of the
  // device it draws by that device's numbers, which another device gives to other images.
  bool DrawInWindow(Device& d) {
    renderer.reset();
    GameWindow* raw = window.get();
    renderer = GlRenderer::Make([raw] { raw->Swap(); }, &why);
    if (!renderer) return false;
    Rendering& r = d.Subsystem<Rendering>();
    r.SetRenderer(renderer);
    r.SetDrawableSize(window->drawableWidth(), window->drawableHeight());
    return true;
  }
  // Draws the device's world and its interface, as the client does.
  std::unique_ptr<InterfaceWriter> Attach(Device& d) {
    if (!DrawInWindow(d)) return nullptr;
    auto fonts = Fonts::Open(Fonts::kDefaultFolder, &why);
    if (!fonts) return nullptr;
    auto writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
    writer->Install(d);
    return writer;
  }
};

void Report(benchmark::State& state, Device& device, const std::string& name) {
  Rendering& rendering = device.Subsystem<Rendering>();
  const RenderStats s = rendering.renderer().stats();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["mesh_items"] = s.meshItems;
  state.counters["overlay_quads"] = s.overlayQuads;
  // The cores this process may run on (taskset narrows them), and Mesa's raster threads (one
  // a core of the machine unless LP_NUM_THREADS says otherwise).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const double cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                            : std::thread::hardware_concurrency();
  state.counters["cores"] = cores;
  const char* lp = std::getenv("LP_NUM_THREADS");
  state.counters["raster_threads"] = lp ? std::atof(lp) : std::thread::hardware_concurrency();
  if (!rendering.drawsPictures()) return;
  state.SetLabel(rendering.renderer().description());
  if (const char* dir = std::getenv("BRAKMOOR_BENCH_SHOTS")) {
    std::string why;
    if (!rendering.Screenshot(std::string(dir) + "/" + name + ".png", &why)) state.SkipWithError(why.c_str());
  }
}

// The aiming and hit feedback taken off the character (crosshair with its marker and reload bar,
// the hurt edges), to set the level's frames beside the same frames without it.
void RemoveFeedback(World& world) {
  for (Crosshair* c : world.FindAllInWorld<Crosshair>(true)) c->sceneObject().SetActive(false);
  for (HurtIndicator* h : world.FindAllInWorld<HurtIndicator>(true)) h->sceneObject().SetActive(false);
}

// The level with its enemies alive: nobody plays the character, so they fight it until it
// falls, and the level starts again (outside the timing).
void LevelFrames(benchmark::State& state, const std::string& name, const std::string& level, bool draw,
                 bool shadows = true, bool feedback = true) {
  BenchWindow& w = BenchWindow::Get();
  if (draw && !w.window) return state.SkipWithError(("no window: " + w.why).c_str());
  std::unique_ptr<InterfaceWriter> writer;  // outlives the device it draws
  std::unique_ptr<test::TestDevice> t;
  auto launch = [&] {
    t.reset();
    t = std::make_unique<test::TestDevice>(test::GameCatalog());
    test::LaunchFresh(*t, level);
    if (draw) writer = w.Attach(*t->device);
    t->device->Subsystem<Rendering>().SetShadows(shadows);
    if (!feedback) RemoveFeedback(t->device->world());
    return !draw || writer != nullptr;
  };
  if (!launch()) return state.SkipWithError(w.why.c_str());
  for (auto _ : state) {
    t->device->RunFrame();
    if (draw) t->device->Subsystem<Rendering>().Present();
    const Manager* m = Manager::Instance();
    if (!m || m->assigned || m->assigned2) {
      state.PauseTiming();
      launch();
      state.ResumeTiming();
    }
  }
  Report(state, *t->device, name);
}

void BM_WindowLevel66(benchmark::State& s) { LevelFrames(s, "BM_WindowLevel66", "Level6.6", true); }
void BM_WindowLevel11(benchmark::State& s) { LevelFrames(s, "BM_WindowLevel11", "Level1.1", true); }
void BM_WindowLevel66NoShadows(benchmark::State& s) { LevelFrames(s, "BM_WindowLevel66NoShadows", "Level6.6", true, false); }
void BM_WindowLevel66NoFeedback(benchmark::State& s) {
  LevelFrames(s, "BM_WindowLevel66NoFeedback", "Level6.6", true, true, false);
}
void BM_StepOnlyLevel66(benchmark::State& s) { LevelFrames(s, "BM_StepOnlyLevel66", "Level6.6", false); }
BENCHMARK(BM_WindowLevel66)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_WindowLevel66NoFeedback)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_WindowLevel66NoShadows)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_WindowLevel11)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_StepOnlyLevel66)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_WindowMenu(benchmark::State& state) {
  BenchWindow& w = BenchWindow::Get();
  if (!w.window) return state.SkipWithError(("no window: " + w.why).c_str());
  test::TempDir dir;
  const Catalog catalog = test::GameCatalog();  // the device keeps a reference to it
  std::unique_ptr<InterfaceWriter> writer;      // outlives the device it draws
  test::EmbeddedGame game(catalog, dir.path());
  if (!game.services) return state.SkipWithError(game.error.c_str());
  writer = w.Attach(game.device);
  if (!writer) return state.SkipWithError(w.why.c_str());
  game.device.Boot();
  for (int i = 0; i < 6000 && game.device.scenes().activeSceneName() != "MainMenu"; ++i) game.device.RunFrame();
  if (game.device.scenes().activeSceneName() != "MainMenu") return state.SkipWithError("the menu did not load");
  for (auto _ : state) {
    game.device.RunFrame();
    game.device.Subsystem<Rendering>().Present();
  }
  Report(state, game.device, "BM_WindowMenu");
}
BENCHMARK(BM_WindowMenu)->Unit(benchmark::kMillisecond)->MinTime(3)->MeasureProcessCPUTime()->UseRealTime();

// What the interface adds to a drawn frame: the same frame (nothing steps between the draws)
// presented with and without the interface, alternately in one run (in turn first, so neither
// always follows the other). Its time is the writer's (the canvases into the overlay, text from
// the layout cache) and the renderer's; the counters are the median of each kind of frame and
// their difference. The menu's busiest panel (the rifles, with their seventeen tabs and the
// stats), and a level with every control shown (consumables carried, three rifles, the bazooka).
void InterfaceShare(benchmark::State& state, const std::string& name, Device& device, bool& show) {
  Rendering& r = device.Subsystem<Rendering>();
  for (bool ui : {true, false, true}) {  // images, glyphs and buffers made before the timing
    show = ui;
    r.Present();
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> with, without;
  bool first = true;
  for (auto _ : state) {
    for (bool ui : {first, !first}) {
      show = ui;
      const Clock::time_point t0 = Clock::now();
      r.Present();
      (ui ? with : without).push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    first = !first;
  }
  show = true;
  r.Present();  // the counters of a frame with the interface
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  Report(state, device, name);
  state.counters.erase("fps");
  state.counters["with_ui_ms"] = median(with);
  state.counters["without_ui_ms"] = median(without);
  state.counters["added_ms"] = median(with) - median(without);
}

// The interface drawn only while `show` holds; the writer outlives the device.
std::unique_ptr<InterfaceWriter> AttachShownWhile(Device& d, const bool& show, std::string* why) {
  BenchWindow& w = BenchWindow::Get();
  if (!w.DrawInWindow(d)) {
    *why = w.why;
    return nullptr;
  }
  Rendering& r = d.Subsystem<Rendering>();
  auto fonts = Fonts::Open(Fonts::kDefaultFolder, why);
  if (!fonts) return nullptr;
  auto writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
  r.AddWriter(Rendering::kOverlayOrder, [&show, raw = writer.get()](Device& device, Frame& f) {
    if (show) raw->Write(device, f);
  });
  return writer;
}

void BM_InterfaceShareMenuWeapons(benchmark::State& state) {
  BenchWindow& w = BenchWindow::Get();
  if (!w.window) return state.SkipWithError(("no window: " + w.why).c_str());
  test::TempDir dir;
  const Catalog catalog = test::GameCatalog();
  bool show = true;
  std::string why;
  std::unique_ptr<InterfaceWriter> writer;
  test::EmbeddedGame game(catalog, dir.path());
  if (!game.services) return state.SkipWithError(game.error.c_str());
  writer = AttachShownWhile(game.device, show, &why);
  if (!writer) return state.SkipWithError(why.c_str());
  game.device.Boot();
  for (int i = 0; i < 6000 && game.device.scenes().activeSceneName() != "MainMenu"; ++i) game.device.RunFrame();
  for (int i = 0; i < 120; ++i) game.device.RunFrame();
  SceneObject* tab = game.device.world().Find("WeaponTab");
  if (!tab || !game.device.Subsystem<Input>().Tap(*tab)) return state.SkipWithError("no weapons tab to open");
  for (int i = 0; i < 5; ++i) game.device.RunFrame();
  InterfaceShare(state, "BM_InterfaceShareMenuWeapons", game.device, show);
}
BENCHMARK(BM_InterfaceShareMenuWeapons)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_InterfaceShareLevel(benchmark::State& state) {
  BenchWindow& w = BenchWindow::Get();
  if (!w.window) return state.SkipWithError(("no window: " + w.why).c_str());
  bool show = true;
  std::string why;
  std::unique_ptr<InterfaceWriter> writer;
  test::TestDevice t(test::GameCatalog());
  writer = AttachShownWhile(*t.device, show, &why);
  if (!writer) return state.SkipWithError(why.c_str());
  GameManager& hub = test::FreshHub(t, 1, "Level1.1");
  hub.MedAmount = hub.KnifeAmount = hub.GrenadeAmount = hub.BazookaAmount = 5;
  hub.equippedWeapon = {0, 4, 9};
  test::LoadLevelScene(t, "Level1.1");
  t.Frames(30);
  InterfaceShare(state, "BM_InterfaceShareLevel", *t.device, show);
}
BENCHMARK(BM_InterfaceShareLevel)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace
}  // namespace brakmoor
