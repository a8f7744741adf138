// The embedded backend's write and read paths on a real database file, beside a bare
// SQLite upsert loop on the same schema and settings (the floor the core is held to).
//
// Each write is one request: ticket check, function lookup, argument parse and checks,
// then one transaction with the statistic (and, as the game always asks, the event).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "services/backend/backend.h"
#include "services/backend/functions.h"
#include "support/test_device.h"

namespace {

using namespace brakmoor;

struct Bed {
  test::TempDir dir;
  std::shared_ptr<backend::Backend> core;
  std::string ticket;
  std::vector<const backend::ServerFunction*> updates;

  Bed() {
    backend::BackendOptions o;
    o.databasePath = dir.path() / "backend.sqlite3";
    std::string error;
    core = backend::Backend::Open(o, &error);
    if (!core) throw std::runtime_error(error);
    ticket = core->LoginWithCustomId("bench-device", true).value().sessionTicket;
    for (const auto& f : backend::ServerFunctions())
      if (f.kind == backend::FunctionKind::SetStatistic) updates.push_back(&f);
  }
};

void BM_BareSqliteUpsert(benchmark::State& state) {
  test::TempDir dir;
  std::string error;
  auto storage = backend::Storage::Open({dir.path() / "backend.sqlite3", false, 0}, &error);
  if (!storage) return state.SkipWithError(error.c_str());
  sqlite3* db = storage->handle();
  const std::int64_t player = storage->CreatePlayer("0123456789ABCDEF", 0);
  std::vector<std::string_view> names;
  for (const auto& f : backend::ServerFunctions())
    if (f.kind == backend::FunctionKind::SetStatistic) names.push_back(f.statistic);
  backend::Statement begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
      upsert(db,
             "INSERT INTO statistics (player, name, value, updated_at) VALUES (?, ?, ?, ?) "
             "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
  std::int64_t i = 0;
  for (auto _ : state) {
    begin.Reset().Run();
    upsert.Reset()
        .Bind(1, player)
        .Bind(2, names[static_cast<std::size_t>(i) % names.size()])
        .Bind(3, i)
        .Bind(4, i)
        .Run();
    commit.Reset().Run();
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSqliteUpsert)->Unit(benchmark::kMicrosecond)->UseRealTime();

void UpdateCalls(benchmark::State& state, bool recordEvent) {
  Bed bed;
  std::int64_t i = 0;
  std::string argument;
  for (auto _ : state) {
    const auto& f = *bed.updates[static_cast<std::size_t>(i) % bed.updates.size()];
    argument = "{\"" + std::string(f.argument) + "\":" + std::to_string(i) + "}";
    auto r = bed.core->ExecuteFunction(bed.ticket, f.name, argument, recordEvent);
    if (!r.ok()) state.SkipWithError(r.error().report.c_str());
    benchmark::DoNotOptimize(r);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_UpdateCall(benchmark::State& state) { UpdateCalls(state, true); }
void BM_UpdateCallWithoutEvent(benchmark::State& state) { UpdateCalls(state, false); }
BENCHMARK(BM_UpdateCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UpdateCallWithoutEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadFiftyStatistics(benchmark::State& state) {
  Bed bed;
  for (std::size_t i = 0; i < 50; ++i) {
    const auto& f = *bed.updates[i];
    bed.core->ExecuteFunction(bed.ticket, f.name, "{\"" + std::string(f.argument) + "\":" + std::to_string(i) + "}",
                              true);
  }
  for (auto _ : state) {
    auto r = bed.core->GetPlayerStatistics(bed.ticket);
    if (!r.ok() || r.value().statistics.size() != 50) state.SkipWithError("not 50 statistics");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadFiftyStatistics)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
