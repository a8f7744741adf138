// The backend core on PostgreSQL: batches of update calls as the server's database thread
// commits them (one transaction per batch, its writes sent in pipeline mode), beside a bare
// libpq loop sending the same upserts and event inserts in the same batches, pipelined, with
// one synchronous commit per batch (the floor). The PostgreSQL server is the benchmark
// process's own (see tests/support/test_postgres.h) and runs on the cores it was given.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "services/backend/backend_core.h"
#include "services/backend/functions.h"
#include "support/test_device.h"
#include "support/test_postgres.h"

namespace {

using namespace brakmoor;

// The pointers refer into the table ServerFunctions() hands out and are good only while it lives.
// Both benchmarks index this list the same way, so call i uses the same function in each.
std::vector<const backend::ServerFunction*> Updates() {
  std::vector<const backend::ServerFunction*> out;
  for (const auto& f : backend::ServerFunctions())
    if (f.kind == backend::FunctionKind::SetStatistic) out.push_back(&f);
  return out;
}

// Gives the calling benchmark a database of its own. An empty result means the skip has already
// been reported on the state, so callers just return.
std::string NewDatabase(benchmark::State& state) {
  std::string why;
  test::TestPostgres* pg = test::TestPostgres::Shared(&why);
  if (!pg) {
    state.SkipWithError(("PostgreSQL NOT MEASURED: " + why).c_str());
    return {};
  }
  std::string url = pg->NewDatabase(&why);
  if (url.empty()) state.SkipWithError(why.c_str());
  return url;
}

void BM_PostgresUpdateBatch(benchmark::State& state) {
  const std::string url = NewDatabase(state);
  if (url.empty()) return;
  test::TempDir dir;
  backend::BackendOptions o;
  o.databasePath = dir.path() / "unused.sqlite3";
  o.databaseUrl = url;
  std::string error;
  auto core = backend::Backend::Open(o, &error);
  if (!core) return state.SkipWithError(error.c_str());
  const std::string ticket = core->SignInByCustomIdentifier("bench-device", true).value().sessionTicket;
  const auto updates = Updates();
  // The benchmark's argument is the number of calls per transaction.
  const auto batch = static_cast<std::size_t>(state.range(0));
  std::vector<backend::FunctionCall> calls(batch);
  std::int64_t i = 0;
  for (auto _ : state) {
    for (auto& c : calls) {
      const auto& f = *updates[static_cast<std::size_t>(i) % updates.size()];
      // The counter runs on across batches, so values keep changing: with batches of 16 the second
      // one starts at 16. Building these strings is part of the measured time, as it is in the
      // bare loop.
      c = {ticket, std::string(f.name), "{\"" + std::string(f.argument) + "\":" + std::to_string(i) + "}", true};
      ++i;
    }
    const auto out = core->ExecuteFunctions(calls);
    if (!out.back().ok()) return state.SkipWithError(out.back().error().report.c_str());
  }
  // Counts calls, not batches, so rates compare across batch sizes: 100 iterations of 256 are
  // 25,600 items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch));
}
BENCHMARK(BM_PostgresUpdateBatch)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BarePostgresUpdateBatch(benchmark::State& state) {
  const std::string url = NewDatabase(state);
  if (url.empty()) return;
  {
    // Opening the core creates the schema, and the sign-in adds the first player of the fresh
    // database, the one the loop refers to as "1". The block releases the core before the raw
    // connection is opened.
    test::TempDir dir;
    backend::BackendOptions o;
    o.databasePath = dir.path() / "unused.sqlite3";
    o.databaseUrl = url;
    std::string error;
    auto core = backend::Backend::Open(o, &error);  // the same schema
    if (!core) return state.SkipWithError(error.c_str());
    core->SignInByCustomIdentifier("bench-device", true);
  }
  PGconn* c = PQconnectdb(url.c_str());
  auto exec = [&](const char* sql) { PQclear(PQexec(c, sql)); };
  exec("SET synchronous_commit = on");
  // Prepared once, so the loop pays for no parsing. Giving no parameter types leaves the server to
  // infer them from the statement, which lets the values travel as text.
  PQclear(PQprepare(c, "upsert",
                    "INSERT INTO statistics (player, name, value, updated_at) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                    0, nullptr));
  PQclear(PQprepare(c, "event", "INSERT INTO events (player, function, argument, created_at) VALUES ($1, $2, $3, $4)",
                    0, nullptr));
  const auto updates = Updates();
  const auto batch = static_cast<int>(state.range(0));
  std::int64_t i = 0;
  std::string value, argument;
  for (auto _ : state) {
    // In this mode statements are queued without waiting for their results, so a batch doesn't
    // cost one round trip per statement. Blocking calls such as PQexec are not allowed until it is
    // left.
    PQenterPipelineMode(c);
    int sent = 0;
    PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0), ++sent;
    for (int k = 0; k < batch; ++k, ++i) {
      const auto& f = *updates[static_cast<std::size_t>(i) % updates.size()];
      value = std::to_string(i);
      argument = "{\"" + std::string(f.argument) + "\":" + value + "}";
      // Copied into strings because libpq needs terminated text for its parameters. They may die
      // with the iteration, since the send call has taken the values by then.
      const std::string name(f.statistic), function(f.name);
      const char* up[] = {"1", name.c_str(), value.c_str(), value.c_str()};
      const char* ev[] = {"1", function.c_str(), argument.c_str(), value.c_str()};
      PQsendQueryPrepared(c, "upsert", 4, up, nullptr, nullptr, 0), ++sent;
      PQsendQueryPrepared(c, "event", 4, ev, nullptr, nullptr, 0), ++sent;
    }
    PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0), ++sent;
    // Marks the end of the batch and flushes it. If a statement fails, the server skips the rest
    // up to this point.
    PQpipelineSync(c);
    bool failed = false;
    // Each statement's results end with a null, so the inner loop runs once per statement sent: a
    // batch of 16 has 1 + 32 + 1 = 34. Skipped statements also report a status other than
    // COMMAND_OK and set the flag.
    for (int k = 0; k < sent; ++k) {
      while (PGresult* r = PQgetResult(c)) {
        failed = failed || PQresultStatus(r) != PGRES_COMMAND_OK;
        PQclear(r);
      }
    }
    // The sync has a result of its own; left unread, it would keep PQexitPipelineMode from
    // succeeding.
    PQclear(PQgetResult(c));  // the sync
    PQexitPipelineMode(c);
    if (failed) return state.SkipWithError("a statement of the bare loop failed");
  }
  PQfinish(c);
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_BarePostgresUpdateBatch)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
