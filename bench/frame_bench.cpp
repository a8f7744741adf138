// Frame dispatch: the cost of one frame with many live components, and of an empty frame.

#include <benchmark/benchmark.h>

#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

class Idle : public Component {
 protected:
  void OnFrame() override {}
};

void BM_FrameOfIdleComponents(benchmark::State& state) {
  test::TestDevice t;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) t.world().CreateObject("idle").Attach<Idle>();
  t.Frames(1);
  for (auto _ : state) t.device->RunFrame();
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfIdleComponents)->Arg(10000);

void BM_FrameOfEmptyScene(benchmark::State& state) {
  test::TestDevice t;
  t.Frames(1);
  for (auto _ : state) t.device->RunFrame();
}
BENCHMARK(BM_FrameOfEmptyScene);

}  // namespace
}  // namespace brakmoor
