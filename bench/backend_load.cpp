// Load generator for brakmoor-server: starts the server on its own cores with a fresh data
// folder, signs in one session on each of N keep-alive connections over loopback, then has
// every connection send "Update…" server functions (with events, as the game sends them) at a
// steady pace and measures each call from the moment it was due, so a server that falls
// behind shows it in the latency. Afterwards, in the same run, the bare SQLite upsert loop
// that the server's writes come down to, on the same schema, one transaction per upsert and
// in batches.
//
//   brakmoor_backend_load [--sessions 1000] [--rate 25] [--seconds 10] [--server-cpus 0-3]
//                         [--client-cpus 4-7] [--client-threads 4] [--server-exe PATH]
//
// --server-exe runs another build of the server (to compare two builds on one machine).

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>  // before Asio, whose coroutine header needs std::exchange
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/backend/storage.h"
#include "support/server_under_test.h"
#include "support/sign_in.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using brakmoor::bench::CpuSeconds;
using brakmoor::bench::CpuSet;
using brakmoor::bench::ServerUnderTest;

// Defaults for a run without flags: 1000 sessions at 25 calls a second offer 25,000 calls a
// second. The warm-up has no flag, so it stays at 2 seconds.
struct Options {
  int sessions = 1000;
  double rate = 25;  // calls a second per session
  double seconds = 10;
  double warmup = 2;
  std::string serverCpus = "0-3";
  std::string clientCpus = "4-7";
  int clientThreads = 4;
  std::string serverExe = BRAKMOOR_SERVER_EXE;
};

// ---- the server under test ----

ServerUnderTest StartServer(const Options& o, const std::filesystem::path& data, int sessions) {
  const cpu_set_t cpus = CpuSet(o.serverCpus);
  const int cores = CPU_COUNT(&cpus);
  return brakmoor::bench::StartServer(o.serverExe, data, cpus,
                                      {"--workers", std::to_string(std::max(1, cores - 1)), "--max-connections",
                                       std::to_string(sessions + 100), "--max-connections-per-address", "0", "--address-rate", "0", "--session-rate", "0",
                                       "--accounts-per-hour", "0"});
}

// ---- the clients ----

constexpr const char* kFunctions[][2] = {
    {"UpdateGoldAmount", "goldAmount"},   {"UpdateDiamondAmount", "diamondAmount"}, {"UpdateCampKills", "campKills"},
    {"UpdateMulKills", "multiplayerKills"}, {"UpdateGameCounter", "gameCounter"},
};

// One instance serves main and all client threads. Main flips the two flags while handlers read
// them, hence the atomics. It is held by reference in the connections, so it has to outlive their
// handlers.
struct Shared {
  std::atomic<bool> measuring{false}, stopping{false};
  std::atomic<long> errors{0};
  Clock::time_point start;
};

// One session on one keep-alive socket. Its handlers run on a single io_context that one thread
// drives, so the members need no lock. Each pending operation holds a shared_ptr to the object, so
// it must be owned by a shared_ptr before Start is called.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(net::io_context& io, Shared& shared, int index, const Options& o)
      : stream_(io), timer_(io), shared_(shared), index_(index), interval_(1.0 / o.rate) {}

  // Connects, then signs in; signedIn goes up only after a 200 answer has been read and the ticket
  // stored. The counter is captured by reference and has to stay alive as long as the handlers do.
  // No update call is sent from here: the connection then sits idle until Pace.
  void Start(const tcp::endpoint& at, std::atomic<int>& signedIn) {
    stream_.async_connect(at, [self = shared_from_this(), &signedIn](beast::error_code ec) {
      if (ec) return self->Fail();
      // Without this, Nagle's algorithm could hold back a small segment while earlier data is
      // unacknowledged, and that wait would be counted as server latency.
      self->stream_.socket().set_option(tcp::no_delay(true));
      self->Send(brakmoor::bench::kSignInPath, brakmoor::bench::SignInBody("load-" + std::to_string(self->index_)),
                 [self, &signedIn] {
                   self->ticket_ = brakmoor::bench::TicketOf(self->res_.body());
                   ++signedIn;
                 });
    });
  }

  // Calls due every `interval` from `first` on, one in flight at a time.
  void Pace(Clock::time_point first) {
    due_ = first;
    Next();
  }

  // Filled by the client thread and read by main after that thread is joined, so neither this nor
  // the count is atomic.
  std::vector<float> latenciesMs;  // measured calls only
  long calls = 0;

 private:
  // A due time already in the past makes the timer complete at once, so a connection that is
  // behind sends its next call without a pause until it has caught up. The stopping flag ends the
  // chain here, between two calls.
  void Next() {
    if (shared_.stopping) return;
    timer_.expires_at(due_);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->Call();
    });
  }

  void Call() {
    // The starting function depends on the connection, so the sessions don't all send the same one
    // in step. Connection 3 begins with UpdateMulKills, goes on to UpdateGameCounter and then
    // wraps round to UpdateGoldAmount.
    const auto& f = kFunctions[(index_ + value_) % std::size(kFunctions)];
    ++value_;
    // The argument is JSON carried inside a JSON string, so its quotes go out with a backslash
    // before them: the first call of connection 0 sends {\"goldAmount\":1} between the outer
    // quotes.
    const std::string argument = std::string("{\\\"") + f[1] + "\\\":" + std::to_string(value_) + "}";
    const Clock::time_point due = due_;
    Send("/v1/function",
         std::string(R"({"functionName":")") + f[0] + R"(","recordEvent":true,"argument":")" + argument + "\"}",
         [self = shared_from_this(), due] {
           // The flag is looked at when the answer arrives, so a call sent during the warm-up but
           // answered inside the window is counted.
           if (self->shared_.measuring) {
             // At 25 calls a second the due times are 40 ms apart. If the call due at 0 is
             // answered at 70 ms, the one due at 40 leaves at 70; answered at 75, it is recorded
             // as 35 ms, not 5.
             self->latenciesMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - due).count());
             ++self->calls;
           }
           // Steps from the previous due time, not from now; stepping from now would quietly lower
           // the offered rate whenever the server is slow and hide the delay.
           self->due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(self->interval_));
           self->Next();
         });
  }

  // Posts the body and calls done after a complete answer with status 200; everything else goes to
  // Fail. The request, response and read buffer are members because the asynchronous operations
  // refer to them until they finish, so a second Send must not begin before the first has ended.
  template <class Done>
  void Send(const char* path, std::string body, Done done) {
    req_ = {http::verb::post, path, 11};
    req_.set(http::field::host, "127.0.0.1");
    req_.set(http::field::content_type, "application/json");
    // The ticket is still empty during the sign-in, so that request goes out without an
    // Authorization header.
    if (!ticket_.empty()) req_.set(http::field::authorization, "Bearer " + ticket_);
    req_.keep_alive(true);
    req_.body() = std::move(body);
    // Sets Content-Length from the body, so it has to come after the body is in place.
    req_.prepare_payload();
    http::async_write(stream_, req_, [self = shared_from_this(), done](beast::error_code ec, std::size_t) {
      if (ec) return self->Fail();
      // The response starts empty for each read so that nothing of the previous answer remains in
      // it. The buffer is kept, since it may hold bytes already read beyond the last message.
      self->res_ = {};
      http::async_read(self->stream_, self->buffer_, self->res_, [self, done](beast::error_code e, std::size_t) {
        if (e || self->res_.result_int() != 200) return self->Fail();
        done();
      });
    });
  }

  void Fail() {
    ++shared_.errors;
    if (shared_.stopping) return;
    // Keep the pace: a failed call counts as an error and the next one is sent when due.
    due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
    // A connection without a ticket gives up here and never raises signedIn, so main's sign-in
    // wait then runs to its 60-second limit. A closed socket also ends the chain; there is no
    // reconnect.
    if (!ticket_.empty() && stream_.socket().is_open()) Next();
  }

  beast::tcp_stream stream_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
  Shared& shared_;
  int index_;
  double interval_;
  std::string ticket_;
  Clock::time_point due_;
  int value_ = 0;
};

// Takes the value at index p times the size, capped at the last element: for 1000 values p50 is
// index 500 and p99 index 990. Partial ordering is enough and cheaper than a full sort, but it
// reorders the caller's vector. Empty input gives 0.
double Percentile(std::vector<float>& v, double p) {
  if (v.empty()) return 0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// ---- the bare SQLite loop ----

double BareUpserts(const std::filesystem::path& dir, int batch, double seconds) {
  const auto path = dir / ("bare-" + std::to_string(batch) + ".sqlite3");
  std::string error;
  {
    auto storage = brakmoor::backend::Storage::Open({path, false, 0}, &error);  // the same schema
    if (!storage) {
      std::fprintf(stderr, "bare loop: %s\n", error.c_str());
      return 0;
    }
    // Foreign keys are on in the loop below, so the players its rows refer to must exist first.
    // The block closes the storage before the raw connection opens the file.
    for (int p = 0; p < 1000; ++p) {
      storage->Begin();
      storage->CreatePlayer("P" + std::to_string(p), 0);
      storage->Commit();
    }
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // WAL mode is stored in the database file, but synchronous and foreign_keys belong to a
  // connection and have to be set again on this one.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON", nullptr,
               nullptr, nullptr);
  sqlite3_stmt *upsert = nullptr, *event = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO statistics (player, name, value, updated_at) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                     -1, &upsert, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO events (player, function, argument, created_at) VALUES (?, ?, ?, ?)", -1, &event,
                     nullptr);
  long done = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // The clock is read between batches, so the last batch may finish after the deadline. The rate
  // therefore divides by the time really elapsed, not by the seconds asked for.
  while (Clock::now() < end) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < batch; ++i, ++done) {
      // Cycles through players 1 to 1000: count 0 gives player 1, 999 gives 1000, and 1000 gives 1
      // again. After the first round the upsert updates existing rows instead of inserting.
      const int player = static_cast<int>(done % 1000) + 1;
      sqlite3_bind_int(upsert, 1, player);
      sqlite3_bind_text(upsert, 2, "Gold", -1, SQLITE_STATIC);
      sqlite3_bind_int64(upsert, 3, done);
      sqlite3_bind_int64(upsert, 4, done);
      sqlite3_step(upsert);
      // A stepped statement must be reset before new values can be bound to it in the next round.
      sqlite3_reset(upsert);
      const std::string argument = "{\"goldAmount\":" + std::to_string(done) + "}";
      sqlite3_bind_int(event, 1, player);
      sqlite3_bind_text(event, 2, "UpdateGoldAmount", -1, SQLITE_STATIC);
      // SQLite copies this text, because the binding survives the reset while the string dies at
      // the end of the iteration. The literals bound above live for the whole program and need no
      // copy.
      sqlite3_bind_text(event, 3, argument.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(event, 4, done);
      sqlite3_step(event);
      sqlite3_reset(event);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // Both statements go before the close, which sqlite3_close refuses while a prepared statement is
  // left.
  sqlite3_finalize(upsert);
  sqlite3_finalize(event);
  sqlite3_close(db);
  return static_cast<double>(done) / elapsed;
}

int Usage() {
  std::fprintf(stderr,
               "usage: brakmoor_backend_load [--sessions N] [--rate CALLS_PER_SESSION_PER_S] [--seconds S]\n"
               "                             [--server-cpus LIST] [--client-cpus LIST] [--client-threads N]\n"
               "                             [--server-exe PATH]\n");
  return 2;
}

}  // namespace

// Exits with 0 when each connection had a call served in the window and no error was counted, 1
// when the run fell short of that or the server did not start, and 2 for bad usage.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Flags come in pairs with their values, so a last flag standing alone ends in the usage text.
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--sessions") o.sessions = std::stoi(v);
    else if (a == "--rate") o.rate = std::stod(v);
    else if (a == "--seconds") o.seconds = std::stod(v);
    else if (a == "--server-cpus") o.serverCpus = v;
    else if (a == "--client-cpus") o.clientCpus = v;
    else if (a == "--client-threads") o.clientThreads = std::stoi(v);
    else if (a == "--server-exe") o.serverExe = v;
    else return Usage();
  }
  // Each session takes a descriptor here and another in the server. The soft limit is raised to
  // the hard one before the server starts, because a child process inherits it.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);

  const auto dir = std::filesystem::temp_directory_path() / ("brakmoor-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "server");
  ServerUnderTest server = StartServer(o, dir / "server", o.sessions);
  if (server.httpPort == 0) {
    std::fprintf(stderr, "the server did not start (its own message is above): %s\n", server.Log().c_str());
    brakmoor::bench::StopServer(server);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 1;
  }
  const cpu_set_t clientCpus = CpuSet(o.clientCpus);
  // Done after the server has started and before the client threads exist: new threads inherit
  // this mask. Main keeps it too, so the bare SQLite loop at the end runs on the client CPUs.
  sched_setaffinity(0, sizeof clientCpus, &clientCpus);

  Shared shared;
  std::vector<std::unique_ptr<net::io_context>> ios;
  for (int t = 0; t < o.clientThreads; ++t) ios.push_back(std::make_unique<net::io_context>(1));
  std::vector<std::shared_ptr<Connection>> connections;
  std::atomic<int> signedIn{0};
  const tcp::endpoint at(net::ip::make_address("127.0.0.1"), server.httpPort);
  for (int i = 0; i < o.sessions; ++i) {
    // Connection i belongs to context i modulo the thread count, and the post of Pace below must
    // pick the same one: with 4 threads, connection 5 is on context 1 both times.
    connections.push_back(std::make_shared<Connection>(*ios[static_cast<std::size_t>(i % o.clientThreads)], shared, i, o));
    connections.back()->Start(at, signedIn);
  }
  std::vector<std::thread> threads;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
  // A signed-in connection has nothing pending until Pace, so without these guards a context could
  // run out of work and its thread would leave run() early.
  for (auto& io : ios) guards.push_back(net::make_work_guard(*io));
  for (auto& io : ios) threads.emplace_back([&io] { io->run(); });
  const auto signInStart = Clock::now();
  while (signedIn < o.sessions && Clock::now() - signInStart < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double signInSeconds = std::chrono::duration<double>(Clock::now() - signInStart).count();
  std::printf("%d of %d sessions signed in on their own connections in %.2f s\n", signedIn.load(), o.sessions,
              signInSeconds);

  // Each connection's calls are spread evenly over the interval.
  const auto first = Clock::now() + std::chrono::milliseconds(100);
  for (std::size_t i = 0; i < connections.size(); ++i) {
    auto c = connections[i];
    // Connection 500 of 1000 at 25 calls a second starts 0.5 / 25 s, or 20 ms, after the first
    // one.
    const auto phase = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(i) / static_cast<double>(connections.size()) / o.rate));
    net::post(*ios[i % ios.size()], [c, when = first + phase] { c->Pace(when); });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  shared.measuring = true;
  const auto measureStart = Clock::now();
  const double cpuStart = CpuSeconds(server.pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  shared.measuring = false;
  const double measured = std::chrono::duration<double>(Clock::now() - measureStart).count();
  const double cpuUsed = CpuSeconds(server.pid) - cpuStart;
  // The order matters: no new calls, then the contexts stop, then the joins. After the joins main
  // may read the per-connection results without a lock.
  shared.stopping = true;
  for (auto& g : guards) g.reset();
  for (auto& io : ios) io->stop();
  for (auto& t : threads) t.join();

  std::vector<float> all;
  long calls = 0, least = -1;
  for (auto& c : connections) {
    all.insert(all.end(), c->latenciesMs.begin(), c->latenciesMs.end());
    calls += c->calls;
    // The -1 means no connection seen yet; a real count of 0 is kept as the minimum and makes the
    // run fail.
    least = least < 0 ? c->calls : std::min(least, c->calls);
  }
  const double p50 = Percentile(all, 0.50), p99 = Percentile(all, 0.99), p999 = Percentile(all, 0.999);
  const double worst = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
  connections.clear();
  brakmoor::bench::StopServer(server);
  // Read after the stop, since the line looked for is the one with "stopped:".
  const std::string log = server.Log();
  const auto stopped = log.find("stopped:");

  const cpu_set_t serverCpus = CpuSet(o.serverCpus);
  std::printf("%s on cpus %s (%d cores), %d client threads on cpus %s\n", o.serverExe.c_str(), o.serverCpus.c_str(),
              CPU_COUNT(&serverCpus), o.clientThreads, o.clientCpus.c_str());
  std::printf("%d sessions at %.0f calls/s each (%.0f offered), %.1f s measured:\n", o.sessions, o.rate,
              o.rate * o.sessions, measured);
  std::printf("  %.0f calls/s served, latency from when each call was due: p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, "
              "max %.1f ms\n",
              static_cast<double>(calls) / measured, p50, p99, p999, worst);
  std::printf("  every connection served: %s (fewest calls on one connection: %ld); errors: %ld\n",
              least > 0 ? "yes" : "NO", least, shared.errors.load());
  // For example, 30 s of processor time over a 10 s window is 3.00 cores busy, and with 250,000
  // calls in it 120 us a call.
  std::printf("  server processor time: %.2f cores busy, %.1f us a call\n", cpuUsed / measured,
              calls > 0 ? cpuUsed * 1e6 / static_cast<double>(calls) : 0.0);
  if (stopped != std::string::npos)
    std::printf("  server: %s", log.substr(stopped).c_str());

  std::printf("bare SQLite upsert + event loop, same schema, same run (one core):\n");
  // Runs once the server has been stopped, so the two don't compete for the disk or the processor.
  for (int batch : {1, 32}) {
    const double rate = BareUpserts(dir, batch, 3);
    std::printf("  %s: %.0f upserts/s\n", batch == 1 ? "one transaction per upsert" : "32 upserts per transaction",
                rate);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return least > 0 && shared.errors == 0 ? 0 : 1;
}
