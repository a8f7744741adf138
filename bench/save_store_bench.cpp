// The save store on warm files: decoding the largest record, and the menu's whole load step.

#include <benchmark/benchmark.h>

#include "platform/files.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/save_records.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct Hub {
  test::TestDevice t;
  GameManager* hub;
  Hub() : hub(&t.world().CreateObject("GameManager").Attach<GameManager>()) {
    t.Frames(1);
    t.log().SetMemoryLimit(1000);
  }
};

// A level-mission file with a mix of flags set.
std::vector<std::uint8_t> CampMissionBytes(Hub& h) {
  for (int c = 1; c <= 6; ++c)
    for (int l = 1; l <= 6; ++l) h.hub->CampaignChapterMissions(c).Flag(l, 1 + (c + l) % 3) = true;
  h.hub->SaveCampChapMission();
  return *ReadWholeFile(h.t.device->app().dataFolderPath() + "/C4MPC#4PM15510N.dat");
}

void BM_DecodeCampMissionData(benchmark::State& state) {
  Hub h;
  const std::vector<std::uint8_t> bytes = CampMissionBytes(h);
  for (auto _ : state) {
    nrbf::DecodeResult r = nrbf::Decode(bytes);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCampMissionData);

// Decode, check against the class and fill the record struct.
void BM_DecodeAndFillCampMissionData(benchmark::State& state) {
  Hub h;
  const std::vector<std::uint8_t> bytes = CampMissionBytes(h);
  const auto& codec = CampMissionData::Codec();
  for (auto _ : state) {
    nrbf::DecodeResult r = nrbf::Decode(bytes);
    CampMissionData out;
    if (!r.record || !FitToShape(codec.shape(), *r.record).empty()) state.SkipWithError("not a record");
    codec.Fill(std::move(*r.record), out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DecodeAndFillCampMissionData);

// The menu's load step: purchases, settings, equipment, prices, levels, level missions,
// claims and the seventeen rifles, in the menu's order, from files already written.
void BM_MenuLoadStep(benchmark::State& state) {
  Hub h;
  GameManager& g = *h.hub;
  auto loadAll = [&g] {
    g.LoadPurchaseData();
    g.LoadGameSetting();
    g.LoadEquipped();
    g.LoadAllPriceData();
    g.RefreshOutdatedPriceData();
    g.LoadLevel();
    g.LoadCampChapMission();
    g.LoadMissionData();
    g.LoadWeaponAk101Data();
    g.LoadWeaponAk102Data();
    g.RefreshOutdatedAk102Data();
    g.LoadWeaponAk105Data();
    g.LoadWeaponCarbineM4Data();
    g.LoadWeaponFnScarHData();
    g.LoadWeaponM16A1Data();
    g.LoadWeaponM16A2Data();
    g.LoadWeaponM16A3Data();
    g.LoadWeaponM16A4Data();
    g.LoadWeaponM27IARData();
    g.LoadWeaponAK74MData();
    g.LoadWeaponAK74UData();
    g.LoadWeaponAR15Data();
    g.LoadWeaponItalianMachineGunData();
    g.LoadWeaponModernAssaultRifleData();
    g.LoadWeaponSmgMk1Data();
    g.LoadWeaponM4OA3Data();
  };
  loadAll();  // writes the files
  for (auto _ : state) {
    loadAll();
    h.t.log().Clear();
  }
}
BENCHMARK(BM_MenuLoadStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
