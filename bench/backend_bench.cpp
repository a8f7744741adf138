// The embedded backend's write and read paths on a real database file, beside a bare
// SQLite loop doing the same statements on the same schema and settings (the floor the
// core is held to).
//
// Each write is one request: ticket check, function lookup, argument parse and checks,
// then one transaction with the statistic (and, as the game always asks, the event).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "services/backend/backend_core.h"
#include "services/backend/functions.h"
#include "services/backend/sqlite_storage.h"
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
    ticket = core->SignInByCustomIdentifier("bench-device", true).value().sessionTicket;
    for (const auto& f : backend::ServerFunctions())
      if (f.kind == backend::FunctionKind::SetStatistic) updates.push_back(&f);
  }
};

// The floor: the same transaction the core makes for an update call (BEGIN IMMEDIATE, the
// statistic's upsert, the event's insert, COMMIT), by hand on a connection opened by the
// storage, so it runs with the same schema and the same settings.
void BM_BareSqliteUpdate(benchmark::State& state) {
  test::TempDir dir;
  std::string error;
  auto storage = backend::SqliteStorage::Open({dir.path() / "backend.sqlite3", false, 0}, &error);
  if (!storage) return state.SkipWithError(error.c_str());
  sqlite3* db = storage->handle();
  const std::int64_t player = storage->CreatePlayer("0123456789ABCDEF", 0);
  std::vector<const backend::ServerFunction*> updates;
  for (const auto& f : backend::ServerFunctions())
    if (f.kind == backend::FunctionKind::SetStatistic) updates.push_back(&f);
  auto prepare = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
    return st;
  };
  sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* commit = prepare("COMMIT");
  sqlite3_stmt* upsert = prepare(
      "INSERT INTO statistics (player, name, value, updated_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
  sqlite3_stmt* event = prepare("INSERT INTO events (player, function, argument, created_at) VALUES (?, ?, ?, ?)");
  auto run = [&](sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(st);
  };
  std::int64_t i = 0;
  std::string argument;
  for (auto _ : state) {
    const auto& f = *updates[static_cast<std::size_t>(i) % updates.size()];
    argument = "{\"" + std::string(f.argument) + "\":" + std::to_string(i) + "}";
    run(begin);
    sqlite3_bind_int64(upsert, 1, player);
    sqlite3_bind_text(upsert, 2, f.statistic.data(), static_cast<int>(f.statistic.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert, 3, i);
    sqlite3_bind_int64(upsert, 4, i);
    run(upsert);
    sqlite3_bind_int64(event, 1, player);
    sqlite3_bind_text(event, 2, f.name.data(), static_cast<int>(f.name.size()), SQLITE_STATIC);
    sqlite3_bind_text(event, 3, argument.data(), static_cast<int>(argument.size()), SQLITE_STATIC);
    sqlite3_bind_int64(event, 4, i);
    run(event);
    run(commit);
    ++i;
  }
  for (sqlite3_stmt* st : {begin, commit, upsert, event}) sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSqliteUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void UpdateCalls(benchmark::State& state, bool recordEvent) {
  Bed bed;
  std::int64_t i = 0;
  std::string argument;
  for (auto _ : state) {
    const auto& f = *bed.updates[static_cast<std::size_t>(i) % bed.updates.size()];
    argument = "{\"" + std::string(f.argument) + "\":" + std::to_string(i) + "}";
    auto r = bed.core->CallServerFunction(bed.ticket, f.name, argument, recordEvent);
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
    bed.core->CallServerFunction(bed.ticket, f.name, "{\"" + std::string(f.argument) + "\":" + std::to_string(i) + "}",
                              true);
  }
  for (auto _ : state) {
    auto r = bed.core->ReadPlayerStatistics(bed.ticket);
    if (!r.ok() || r.value().statistics.size() != 50) state.SkipWithError("not 50 statistics");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadFiftyStatistics)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
