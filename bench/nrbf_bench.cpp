// Save-file codec cost on the largest record the game writes: 216 mission
// flags as individual Boolean members plus a couple of arrays.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/nrbf/nrbf.h"

namespace {

using brakmoor::nrbf::BooleanArray;
using brakmoor::nrbf::Int32Array;
using brakmoor::nrbf::Record;

// Builds one record and measures the codec on it in both directions. The decode benchmark encodes
// the record once before its loop, and the encode benchmark builds it once before its own, so
// neither preparation is timed. Both report throughput in bytes of the encoded form, which makes
// the two rates comparable.
Record CampMissionData() {
  Record r{"CampMissionData", {}};
  // 6 chapters x 12 levels x 3 missions = 216 flags.
  for (int chap = 1; chap <= 6; ++chap) {
    for (int lev = 1; lev <= 12; ++lev) {
      for (int mission = 1; mission <= 3; ++mission) {
        // The parity of the sum mixes the values: chapter 1, level 1, mission 1 gives 3 and false,
        // mission 2 gives 4 and true.
        r.members.push_back(
            {"campChap" + std::to_string(chap) + "lev" + std::to_string(lev) + "Mission" + std::to_string(mission),
             (chap + lev + mission) % 2 == 0});
      }
    }
  }
  r.members.push_back({"levelUnlocked", BooleanArray{std::vector<bool>(18, true)}});
  r.members.push_back({"bestTimes", Int32Array{std::vector<std::int32_t>(18, 12345)}});
  return r;
}

void BM_NrbfDecodeCampMissionData(benchmark::State& state) {
  const auto bytes = brakmoor::nrbf::Encode(CampMissionData());
  for (auto _ : state) {
    auto result = brakmoor::nrbf::Decode(bytes);
    if (!result.record) {
      state.SkipWithError(result.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_NrbfDecodeCampMissionData);

void BM_NrbfEncodeCampMissionData(benchmark::State& state) {
  const Record record = CampMissionData();
  // Kept outside the loop because the encoded bytes are gone when the throughput is worked out.
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = brakmoor::nrbf::Encode(record);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_NrbfEncodeCampMissionData);

}  // namespace
