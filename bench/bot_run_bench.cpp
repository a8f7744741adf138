// The bot's run as `brakmoor --bot --bot-levels 3` makes it, headless on the embedded
// services and a fresh data folder each time: boot, sign-in, the menu, three Campaign levels
// played through the menu and back, the quit.

#include <benchmark/benchmark.h>

#include "bot/bot.h"
#include "platform/device.h"
#include "scenes/scenes.h"
#include "services/embedded_services.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

void BM_BotThreeCampaignLevels(benchmark::State& state) {
  Catalog catalog;
  RegisterScenes(catalog);
  long frames = 0;
  double gameSeconds = 0;
  for (auto _ : state) {
    test::TempDir dir;
    DeviceOptions o;
    o.dataDir = dir.path();
    o.fixedStep = 1.0f / 60;
    Device device(catalog, o);
    DeviceScope scope(device);
    std::string error;
    EmbeddedServicesOptions so;
    so.dataDir = dir.path();
    auto services = WireEmbeddedServices(device, so, &error);
    if (!services) {
      state.SkipWithError(error.c_str());
      return;
    }
    Bot bot(device, {});
    device.Boot();
    frames = 0;
    while (bot.Step() == Bot::Status::Running) {
      device.RunFrame();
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
