// The bot's run as `brakmoor --bot --bot-levels 3` makes it, headless on the embedded
// services and a fresh data folder each time: boot, sign-in, the menu, three Campaign levels
// played through the menu and back, the quit; every frame presented to the null renderer
// with the scene and the interface, as the client presents it.

#include <benchmark/benchmark.h>

#include "bot/bot.h"
#include "platform/device.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/interface_writer.h"
#include "scenes/scenes.h"
#include "scenes/sprite_art.h"
#include "support/embedded_game.h"

namespace brakmoor {
namespace {

void BM_BotThreeCampaignLevels(benchmark::State& state) {
  Catalog catalog;
  RegisterScenes(catalog);
  long frames = 0;
  double gameSeconds = 0;
  for (auto _ : state) {
    test::TempDir dir;
    std::string why;
    auto fonts = Fonts::Open(Fonts::kDefaultFolder, &why);
    if (!fonts) return state.SkipWithError(why.c_str());
    InterfaceWriter writer(std::move(fonts), &GameSpriteArt);  // outlives the device it draws
    test::EmbeddedGame game(catalog, dir.path());
    if (!game.services) return state.SkipWithError(game.error.c_str());
    Device& device = game.device;
    writer.Install(device);
    Bot bot(device, {});
    device.Boot();
    frames = 0;
    while (bot.Step() == Bot::Status::Running) {
      device.RunFrame();
      device.Subsystem<Rendering>().Present();
      ++frames;
    }
    if (bot.status() != Bot::Status::Finished) {
      state.SkipWithError(bot.error().c_str());
      return;
    }
    gameSeconds = device.time().time;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["gameSeconds"] = gameSeconds;
}
BENCHMARK(BM_BotThreeCampaignLevels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brakmoor
