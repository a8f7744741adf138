// Load generator: the chat service of brakmoor-server, in a process of its own on a fresh data
// folder, with 10,000 users of 10 friends each connected over loopback UDP from this one. The
// users are real players of the server's backend: each signs in (a guest account), takes its
// display name and adds its friends over HTTP before the measurement, and the chat checks
// their session tickets and reads their friend lists from the backend as it does for players.
// It measures
// - the server's memory per connected chat user (its resident size before and after they
//   connect, both after the sign-ins),
// - presence fan-out: one user's change, from the moment its client sends it until all 10 of
//   its watchers have it, idle and under the message load,
// - private messages: sent at a steady rate from every user to a friend, how many are
//   delivered a second and their one-way latency (p50, p99).
//
//   brakmoor_chat_load [--users N] [--rate MESSAGES_PER_SECOND] [--seconds S] [--client-threads T]
//                      [--server-cores FIRST-LAST] [--server-exe PATH]
//
// With --server-cores the server process runs on those cores only (the clients stay on the
// cores this process was started on). The sign-in and friend limits of the backend and the
// chat's per-sender message rate are lifted (what is measured is the fan-out and the relay,
// not the limits); the rest is as shipped.
//
// User i is "user" followed by i and holds users i+1 ... i+10 as friends.

#include <enet/enet.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "services/chat/chat_wire.h"
#include "support/server_under_test.h"
#include "support/sign_in.h"

namespace {

using namespace brakmoor;
namespace bench = brakmoor::bench;
namespace wire = chat::wire;
using Clock = std::chrono::steady_clock;

constexpr int kFriends = 10;
// The user range of each client thread is cut into ENet hosts of this many peers, rounded up:
// 2,500 users on a thread make 10 hosts, and so 10 sockets to poll.
constexpr std::size_t kPeersPerClientHost = 250;
const Clock::time_point kStart = Clock::now();

std::int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count(); }

// Set from the command line before the fork, so that the server's directory and the clients wrap
// the ring of friends at the same number.
int gUsers = 10000;
std::string Name(int i) { return "user" + std::to_string(i); }

// Reads the VmRSS line of Linux's /proc status for the process, which is in kB. Gives -1 if the
// file or the line is not there.
long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The users as the server's backend knows them: signed in, named and with their friends
// added, over `threads` connections at once. Their session tickets, by user; empty (and why on
// standard error) when a call failed.
std::vector<std::string> MakeUsers(std::uint16_t port, int threads) {
  std::vector<std::string> tickets(static_cast<std::size_t>(gUsers));
  std::atomic<bool> failed{false};
  auto each = [&](const std::function<void(bench::BackendLine&, int)>& call) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        try {
          bench::BackendLine line(port);
          for (int i = t; i < gUsers && !failed; i += threads) call(line, i);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "chat load: the backend: %s\n", e.what());
          failed = true;
        }
      });
    for (auto& w : workers) w.join();
  };
  auto expect = [&](const std::pair<int, std::string>& answer, const std::string& what) {
    if (answer.first == 200) return true;
    std::fprintf(stderr, "chat load: %s answered %d: %s\n", what.c_str(), answer.first, answer.second.c_str());
    failed = true;
    return false;
  };
  each([&](bench::BackendLine& line, int i) {
    auto answer = line.Post(bench::kSignInPath, bench::SignInBody("chat-load-" + std::to_string(i)));
    if (!expect(answer, "the sign-in of " + Name(i))) return;
    tickets[static_cast<std::size_t>(i)] = bench::TicketOf(answer.second);
    expect(line.Post("/v1/display-name", "{\"displayName\":\"" + Name(i) + "\"}", tickets[static_cast<std::size_t>(i)]),
           "the display name of " + Name(i));
  });
  if (failed) return {};
  each([&](bench::BackendLine& line, int i) {
    for (int k = 1; k <= kFriends && !failed; ++k)
      expect(line.Post("/v1/friends/add", "{\"kind\":\"displayName\",\"id\":\"" + Name((i + k) % gUsers) + "\"}",
                       tickets[static_cast<std::size_t>(i)]),
             "a friend of " + Name(i));
  });
  if (failed) return {};
  return tickets;
}

enum class Phase { Setup, Idle, Load, Stop };
std::atomic<Phase> gPhase{Phase::Setup};
std::atomic<bool> gMeasuring{false};
std::atomic<int> gWelcomed{0};
std::atomic<std::int64_t> gStatuses{0};
// The presence sample in flight: its user and state, and the watchers who have it.
std::atomic<int> gSampleUser{-1}, gSampleState{-1}, gSampleHits{0};
std::atomic<std::int64_t> gSampleLastUs{0};
std::atomic<std::int64_t> gSampleSentUs{0};  // when its owner's thread sent the change

constexpr int kConnectAhead = 200;  // connections a client thread has open beyond its share of the welcomed

struct ClientThread {
  int first = 0, count = 0;
  std::size_t threadsTotal = 1;
  std::uint16_t port = 0;
  double ratePerSecond = 0;
  const std::vector<std::string>* tickets = nullptr;
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;  // by user - first
  std::mutex commandMutex;
  std::vector<std::pair<int, int>> presenceCommands;  // user, state
  // Results, read after the thread ends.
  std::uint64_t delivered = 0, echoes = 0, sent = 0;
  std::vector<std::int64_t> latencyUs;
  std::thread thread;

  void Send(int user, const wire::Packet& p) {
    const auto bytes = wire::Encode(p);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet owns the packet once it is queued, but on failure it stays ours and would leak if not
    // destroyed. The data goes out when the host is next serviced or flushed.
    if (enet_peer_send(peers[static_cast<std::size_t>(user - first)], 0, packet) != 0) enet_packet_destroy(packet);
  }

  void Run() {
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    for (int i = 0; i < count; i += static_cast<int>(kPeersPerClientHost))
      hosts.push_back(enet_host_create(nullptr, kPeersPerClientHost, 1, 0, 0));
    std::vector<pollfd> fds;
    for (ENetHost* h : hosts) fds.push_back({h->socket, POLLIN, 0});
    // Users connect a few at a time, as players do, not all in one instant.
    int connecting = 0;
    auto connectSome = [&] {
      const int welcomed = gWelcomed;
      const int target = std::min(count, (welcomed / static_cast<int>(threadsTotal)) + kConnectAhead);
      for (; connecting < count && connecting < target; ++connecting) {
        ENetHost* h = hosts[static_cast<std::size_t>(connecting) / kPeersPerClientHost];
        ENetPeer* p = enet_host_connect(h, &a, 1, 0);
        p->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(first + connecting + 1));
        enet_peer_timeout(p, 32, 20000, 30000);
        peers.push_back(p);
      }
    };
    std::int64_t loadStartUs = -1;
    int next = 0;
    const std::string filler = "are you up for a match?";
    while (gPhase != Phase::Stop) {
      if (connecting < count) connectSome();
      {
        std::lock_guard lock(commandMutex);
        for (auto [user, state] : presenceCommands) {
          Send(user, wire::SetPresence{state, false, {}});
          gSampleSentUs = NowUs();
          enet_host_flush(hosts[static_cast<std::size_t>(user - first) / kPeersPerClientHost]);
        }
        presenceCommands.clear();
      }
      if (gPhase == Phase::Load) {
        const std::int64_t now = NowUs();
        if (loadStartUs < 0) loadStartUs = now;
        const auto due = static_cast<std::uint64_t>(static_cast<double>(now - loadStartUs) / 1e6 * ratePerSecond);
        for (; sent < due; ++sent, next = (next + 1) % count) {
          const int from = first + next;
          Send(from, wire::SendPrivate{Name((from + 1) % gUsers), std::to_string(NowUs()) + " " + filler});
        }
      }
      bool any = false;
      for (ENetHost* h : hosts) {
        ENetEvent ev;
        int got = enet_host_service(h, &ev, 0);
        while (got > 0) {
          any = true;
          const int user = static_cast<int>(reinterpret_cast<std::uintptr_t>(ev.peer->data)) - 1;
          if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            Send(user, wire::Hello{wire::kVersion, "load", (*tickets)[static_cast<std::size_t>(user)], Name(user)});
          } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            Handle(user, {ev.packet->data, ev.packet->dataLength});
            enet_packet_destroy(ev.packet);
          } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            std::fprintf(stderr, "chat load: %s was disconnected\n", Name(user).c_str());
          }
          got = enet_host_check_events(h, &ev);
        }
      }
      if (!any) ::poll(fds.data(), fds.size(), 1);
    }
    for (ENetHost* h : hosts) enet_host_destroy(h);
  }

  // Runs on the client thread, within the event loop. A welcomed user sends its friends and goes
  // online, which sets off the presence reports main waits for; the other packets feed the
  // counters and samples.
  void Handle(int user, std::span<const std::uint8_t> bytes) {
    auto packet = wire::Decode(bytes);
    if (!packet) return;
    if (std::holds_alternative<wire::Welcome>(*packet)) {
      std::vector<std::string> friends;
      for (int k = 1; k <= kFriends; ++k) friends.push_back(Name((user + k) % gUsers));
      Send(user, wire::AddFriends{friends});
      Send(user, wire::SetPresence{kPresenceOnline, false, {}});
      ++gWelcomed;
    } else if (auto* s = std::get_if<wire::Status>(&*packet)) {
      ++gStatuses;
      if (s->state == gSampleState && s->user == Name(gSampleUser)) {
        // The time is stored before the hit is counted, because PresenceSamples reads the time as
        // soon as it sees the tenth hit.
        gSampleLastUs = std::max<std::int64_t>(gSampleLastUs, NowUs());
        ++gSampleHits;
      }
    } else if (auto* m = std::get_if<wire::Message>(&*packet)) {
      // The server also sends a message back to its sender. These echoes are counted apart, so
      // that they enter neither the deliveries nor the latencies.
      if (m->sender == Name(user)) {
        ++echoes;
        return;
      }
      ++delivered;
      if (gMeasuring) latencyUs.push_back(NowUs() - std::atoll(m->text.c_str()));
    } else if (auto* r = std::get_if<wire::Refusal>(&*packet)) {
      std::fprintf(stderr, "chat load: %s refused: %s\n", Name(user).c_str(), r->message.c_str());
    }
  }
};

// Sorts the vector in place and picks the element at p times the size, held to the last one: of
// 300 samples, 0.99 picks index 297 and 1.0 picks 299, the maximum. An empty vector gives 0.
double Percentile(std::vector<std::int64_t>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))]);
}

// Checks every 5 ms until the condition holds or the time is up. This coarse step does not blur
// the presence times, as their end is stamped by the receiving thread.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One presence change after another, each until all its watchers have it (ms, sorted).
std::vector<std::int64_t> PresenceSamples(std::vector<std::unique_ptr<ClientThread>>& threads, int samples,
                                          std::mt19937& random) {
  std::vector<std::int64_t> out;
  const int perThread = gUsers / static_cast<int>(threads.size());
  for (int k = 0; k < samples; ++k) {
    const int user = static_cast<int>(random() % static_cast<unsigned>(gUsers));
    const int state = 3 + k % 200;
    ClientThread& owner = *threads[static_cast<std::size_t>(std::min<int>(user / perThread, static_cast<int>(threads.size()) - 1))];
    gSampleHits = 0;
    gSampleLastUs = 0;
    gSampleUser = user;
    gSampleState = state;
    gSampleSentUs = 0;
    {
      std::lock_guard lock(owner.commandMutex);
      owner.presenceCommands.push_back({user, state});
    }
    if (!WaitFor([] { return gSampleHits >= kFriends; }, 0.5)) {
      std::fprintf(stderr, "chat load: a presence change reached %d of %d watchers\n", gSampleHits.load(), kFriends);
      continue;
    }
    out.push_back(gSampleLastUs - gSampleSentUs);
    gSampleState = -1;
  }
  return out;
}

int Usage(const char* self, bool asked) {
  std::fprintf(asked ? stdout : stderr,
               "usage: %s [--users N] [--rate R] [--seconds S] [--client-threads T] [--server-cores A-B] "
               "[--server-exe PATH]\n"
               "  --users           chat users, each with %d friends (default 10000)\n"
               "  --rate            private messages a second from all users together (default 20000)\n"
               "  --seconds         seconds of the message load (default 5)\n"
               "  --client-threads  threads of users here, and connections for the set-up (default 4)\n"
               "  --server-cores    run the server on these cores only (default: this process's)\n"
               "  --server-exe      the brakmoor-server to run (default: this build's)\n",
               self, kFriends);
  return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  double rate = 20000, seconds = 5;
  int clientThreads = 4, samples = 300;
  std::string serverCores, serverExe = BRAKMOOR_SERVER_EXE;
  for (int i = 1; i < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(argv[0], true);
    if (i + 1 >= argc) return Usage(argv[0], false);
    if (a == "--users") gUsers = std::atoi(argv[i + 1]);
    else if (a == "--rate") rate = std::atof(argv[i + 1]);
    else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--client-threads") clientThreads = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--server-cores") serverCores = argv[i + 1];
    else if (a == "--server-exe") serverExe = argv[i + 1];
    else return Usage(argv[0], false);
  }
  if (gUsers <= kFriends) {
    std::fprintf(stderr, "chat load: --users must be more than %d\n", kFriends);
    return 2;
  }
  cpu_set_t serverCpus;
  if (serverCores.empty()) sched_getaffinity(0, sizeof serverCpus, &serverCpus);
  else serverCpus = bench::CpuSet(serverCores);
  const auto data = std::filesystem::temp_directory_path() / ("brakmoor-chat-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  bench::ServerUnderTest server = bench::StartServer(
      serverExe, data, serverCpus,
      {"--address-rate", "0", "--session-rate", "0", "--accounts-per-hour", "0", "--chat-max-peers",
       std::to_string(std::min(1000000, gUsers * 2)), "--chat-message-rate", "1000000", "--chat-message-burst",
       "1000000"});
  auto stop = [&] {
    bench::StopServer(server);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  };
  if (server.httpPort == 0 || server.chatPort == 0) {
    std::fprintf(stderr, "chat load: %s did not start: %s\n", serverExe.c_str(), server.Log().c_str());
    stop();
    return 1;
  }
  const auto setupStart = Clock::now();
  const std::vector<std::string> tickets = MakeUsers(server.httpPort, clientThreads);
  if (tickets.empty()) {
    stop();
    return 1;
  }
  std::printf("%d users signed in, named and given %d friends each at the server's backend in %.1f s\n", gUsers,
              kFriends, std::chrono::duration<double>(Clock::now() - setupStart).count());
  const std::uint16_t port = server.chatPort;
  if (enet_initialize() != 0) return 1;
  const pid_t child = server.pid;
  const long rssBefore = ResidentKb(child);

  std::vector<std::unique_ptr<ClientThread>> threads;
  const int per = gUsers / clientThreads;
  for (int t = 0; t < clientThreads; ++t) {
    auto c = std::make_unique<ClientThread>();
    c->first = t * per;
    c->count = t == clientThreads - 1 ? gUsers - c->first : per;
    c->port = port;
    c->ratePerSecond = rate / clientThreads;
    c->threadsTotal = static_cast<std::size_t>(clientThreads);
    c->tickets = &tickets;
    threads.push_back(std::move(c));
  }
  const auto connectStart = Clock::now();
  for (auto& t : threads) t->thread = std::thread([c = t.get()] { c->Run(); });
  const bool connected = WaitFor([] { return gWelcomed == gUsers; }, 60);
  const double connectSeconds = std::chrono::duration<double>(Clock::now() - connectStart).count();
  // Every user hears of its 10 friends, and its 10 watchers of it.
  WaitFor([] { return gStatuses >= static_cast<std::int64_t>(gUsers) * kFriends; }, 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long rssAfter = ResidentKb(child);
  std::printf("users %d connected: %s in %.1f s; %lld presence reports\n", gUsers, connected ? "all" : "NOT ALL",
              connectSeconds, static_cast<long long>(gStatuses.load()));
  std::printf("server resident memory: %.1f MiB before, %.1f MiB with the users: %.0f bytes per connected user\n",
              static_cast<double>(rssBefore) / 1024, static_cast<double>(rssAfter) / 1024,
              static_cast<double>(rssAfter - rssBefore) * 1024 / gUsers);

  std::mt19937 random(7);
  gPhase = Phase::Idle;
  auto idle = PresenceSamples(threads, samples, random);
  std::printf("presence fan-out to %d watchers, idle: p50 %.3f ms, p99 %.3f ms, max %.3f ms (%zu samples)\n", kFriends,
              Percentile(idle, 0.5) / 1000, Percentile(idle, 0.99) / 1000, Percentile(idle, 1.0) / 1000, idle.size());

  gPhase = Phase::Load;
  std::this_thread::sleep_for(std::chrono::seconds(1));  // warm-up
  gMeasuring = true;
  const auto windowStart = Clock::now();
  auto loaded = PresenceSamples(threads, samples, random);
  const double left = seconds - std::chrono::duration<double>(Clock::now() - windowStart).count();
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
  gMeasuring = false;
  const double window = std::chrono::duration<double>(Clock::now() - windowStart).count();
  gPhase = Phase::Stop;
  for (auto& t : threads) t->thread.join();
  std::uint64_t delivered = 0, sent = 0, echoes = 0;
  std::vector<std::int64_t> latency;
  for (auto& t : threads) {
    delivered += t->delivered;
    sent += t->sent;
    echoes += t->echoes;
    latency.insert(latency.end(), t->latencyUs.begin(), t->latencyUs.end());
  }
  std::printf("presence fan-out under load: p50 %.3f ms, p99 %.3f ms, max %.3f ms (%zu samples)\n",
              Percentile(loaded, 0.5) / 1000, Percentile(loaded, 0.99) / 1000, Percentile(loaded, 1.0) / 1000,
              loaded.size());
  std::printf("private messages at %.0f/s asked: %.0f delivered/s over %.1f s (%zu measured); latency p50 %.3f ms, "
              "p99 %.3f ms; %llu sent, %llu delivered, %llu echoed to their senders in all\n",
              rate, static_cast<double>(latency.size()) / window, window, latency.size(),
              Percentile(latency, 0.5) / 1000, Percentile(latency, 0.99) / 1000, static_cast<unsigned long long>(sent),
              static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(echoes));
  enet_deinitialize();
  stop();
  return connected ? 0 : 1;
}
