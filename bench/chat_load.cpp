// Load generator: the chat server as brakmoor-server runs it (the chat core behind its ENet
// hosts), in a process of its own, with 10,000 users of 10 friends each connected over
// loopback UDP from this one. It measures
// - the server's memory per connected user (its resident size before and after they connect),
// - presence fan-out: one user's change, from the moment its client sends it until all 10 of
//   its watchers have it, idle and under the message load,
// - private messages: sent at a steady rate from every user to a friend, how many are
//   delivered a second and their one-way latency (p50, p99).
//
//   brakmoor_chat_load [--users N] [--rate MESSAGES_PER_SECOND] [--seconds S] [--client-threads T]
//                      [--server-cores FIRST-LAST]
//
// With --server-cores the server process runs on those cores only (the clients stay on the
// cores this process was started on).
//
// Tickets are "t" and the user's number; user i holds users i+1 ... i+10 as friends.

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
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "services/chat/chat_server.h"
#include "services/chat/chat_wire.h"

namespace {

using namespace brakmoor;
namespace wire = chat::wire;
using Clock = std::chrono::steady_clock;

constexpr int kFriends = 10;
constexpr std::size_t kPeersPerClientHost = 250;
const Clock::time_point kStart = Clock::now();

std::int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count(); }

int gUsers = 10000;
std::string Name(int i) { return "user" + std::to_string(i); }

class RingDirectory : public chat::Directory {
 public:
  std::optional<Identity> WhoIs(const std::string& ticket) override {
    if (ticket.size() < 2 || ticket[0] != 't') return std::nullopt;
    return Identity{ticket, Name(std::atoi(ticket.c_str() + 1))};
  }
  std::optional<std::vector<std::string>> FriendNames(const std::string& ticket) override {
    const int i = std::atoi(ticket.c_str() + 1);
    std::vector<std::string> names;
    for (int k = 1; k <= kFriends; ++k) names.push_back(Name((i + k) % gUsers));
    return names;
  }
};

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Keeps this process (and the threads it makes later) on cores `first` to `last`.
void KeepToCores(int first, int last) {
  if (first < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c = first; c <= last; ++c) CPU_SET(c, &set);
  if (::sched_setaffinity(0, sizeof set, &set) != 0) std::perror("chat load: sched_setaffinity");
}

// The server process: serves until its parent closes `hold`.
[[noreturn]] void ServeChat(int portOut, int hold) {
  chat::ChatServerOptions o;
  o.port = 0;
  o.maxPeers = static_cast<std::size_t>(gUsers) * 2;  // room for an uneven spread over the hosts
  o.directory = std::make_shared<RingDirectory>();
  o.chat.messageBurst = 1e12;  // the per-sender rate limit is not what is measured
  o.chat.messagesPerSecond = 1e12;
  o.packetsPerSecond = 1e12;
  o.packetBurst = 1e12;
  std::string error;
  auto server = chat::ChatServer::Open(std::move(o), &error);
  if (!server) {
    std::fprintf(stderr, "chat load: %s\n", error.c_str());
    std::_Exit(1);
  }
  server->Start();
  const std::uint16_t port = server->port();
  [[maybe_unused]] auto w = ::write(portOut, &port, sizeof port);
  char c;
  [[maybe_unused]] auto r = ::read(hold, &c, 1);  // returns when the parent closes it
  server->Stop();
  std::_Exit(0);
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
            Send(user, wire::Hello{wire::kVersion, "load", "t" + std::to_string(user), Name(user)});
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
        gSampleLastUs = std::max<std::int64_t>(gSampleLastUs, NowUs());
        ++gSampleHits;
      }
    } else if (auto* m = std::get_if<wire::Message>(&*packet)) {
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

double Percentile(std::vector<std::int64_t>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))]);
}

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

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  double rate = 20000, seconds = 5;
  int clientThreads = 4, samples = 300;
  int serverFirstCore = -1, serverLastCore = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--users") gUsers = std::atoi(argv[i + 1]);
    else if (a == "--rate") rate = std::atof(argv[i + 1]);
    else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--client-threads") clientThreads = std::atoi(argv[i + 1]);
    else if (a == "--server-cores" && std::sscanf(argv[i + 1], "%d-%d", &serverFirstCore, &serverLastCore) == 2) {
    } else {
      std::fprintf(stderr, "usage: %s [--users N] [--rate R] [--seconds S] [--client-threads T] [--server-cores A-B]\n",
                   argv[0]);
      return 2;
    }
  }
  int portPipe[2], holdPipe[2];
  if (::pipe(portPipe) != 0 || ::pipe(holdPipe) != 0) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(holdPipe[1]);
    KeepToCores(serverFirstCore, serverLastCore);
    ServeChat(portPipe[1], holdPipe[0]);
  }
  ::close(holdPipe[0]);
  std::uint16_t port = 0;
  if (::read(portPipe[0], &port, sizeof port) != sizeof port) return 1;
  if (enet_initialize() != 0) return 1;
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
  ::close(holdPipe[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  enet_deinitialize();
  return connected ? 0 : 1;
}
