// Load generator: full rooms of 20 members over loopback UDP, each member sending its view
// stream at 20 Hz and a remote call a second, relayed once by the room server (the room cores
// behind ENet hosts, as brakmoor-server hosts them) and once by a bare ENet relay that forwards
// each packet to the other members of its room, in the same run.
//
//   brakmoor_room_relay_load [--rooms N,N,...] [--seconds S] [--core C,C,...] [--hosts H]
//                            [--client-threads T] [--client-cores C,C,...] [--without-bare]
//                            [--server-exe PATH]
//
// The relays run on the --core list: the bare relay on its first core, one thread for all its
// ENet hosts (one per 4,095 members); the room server's hosts (--hosts, by default as many as
// the shipped peer limit opens) on a thread per core of the list, dealt out in turn, so
// "--core 2" serves every host from one thread and "--core 2,3,4,5 --hosts 4" one on each. Member
// threads run on the --client-cores (by default the cores this process may use, less the
// relay's). Without --server-exe the room server runs in this process, taking every member on
// its word. With it, each run starts that brakmoor-server on the relay's cores (all its
// threads) with a fresh data folder under the temporary folder and free loopback ports, signs
// in one guest session per member at its backend over HTTP, and the members join with their
// session tickets, which the server checks; the server is stopped with SIGTERM and its folder
// removed after the run.
//
// The relay's CPU is the CPU time its threads spent over the measured window, as the kernel
// counts it (the threads' CPU clocks here; the whole process's for brakmoor-server), and a run
// the relay cannot take (more members than its hosts hold) is said so and not run.
//
// Prints per run: deliveries a second, the one-way latency of view streams (p50, p99) and of
// calls (p99), the share of expected deliveries that arrived, and the sends skipped. The
// latency is a packet's time from the moment its send was due to its delivery at a receiver
// (both here, on one steady clock): a member thread that falls behind adds its delay, and
// both loopback hops, the relay and the members' own servicing count too, nothing
// subtracted, so it is more than what the relay adds. A member more than a period behind
// sends the latest packet due and skips the older ones, as a client's fixed rate does; the
// skipped sends are counted and shown. Members send at evenly spread moments of each period
// and connect a few at a time, as independent players do.

#include <enet/enet.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/enet_transport.h"
#include "services/rooms/room_server.h"
#include "services/rooms/wire.h"
#include "support/server_under_test.h"
#include "support/sign_in.h"

namespace {

using namespace brakmoor::rooms;
using Clock = std::chrono::steady_clock;
using wire::Channel;

constexpr int kMembers = 20;
constexpr double kStreamPeriod = 1.0 / 20;  // the view stream's send rate
constexpr double kCallPeriod = 1.0;         // a remote call a second
// One origin for all threads. Sender and receiver share this process and its steady clock, so
// their times can be subtracted directly.
const Clock::time_point kStart = Clock::now();

std::uint64_t NowUs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count());
}

void Pin(const cpu_set_t& cpus) { pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus); }

cpu_set_t SetOf(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores)
    if (c >= 0) CPU_SET(c, &set);
  return set;
}

std::string ListOf(const std::vector<int>& cores) {
  std::string out;
  for (int c : cores) out += (out.empty() ? "" : ",") + std::to_string(c);
  return out.empty() ? "none" : out;
}

enum class Mode { Bare, Rooms, Server };  // Server: brakmoor-server, a process of its own

// The relay threads' CPU time, read from their CPU clocks by this thread.
struct RelayCpu {
  std::vector<clockid_t> clocks;
  void Add(std::thread& t) {
    clockid_t id;
    if (pthread_getcpuclockid(t.native_handle(), &id) == 0) clocks.push_back(id);
  }
  double Seconds() const {
    double sum = 0;
    for (clockid_t id : clocks) {
      timespec ts{};
      if (clock_gettime(id, &ts) == 0) sum += static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }
    return sum;
  }
};

// ---- The bare relay: a member's first packet names its room and is answered with one byte
// (the member sends nothing else before that answer); every later packet goes to the room's
// other members on the channel and with the flags it came.
// With more members than one ENet host takes, it opens several on the port and services them
// all from its one thread, waiting on their sockets together.
void BareRelay(const std::vector<ENetHost*>& hosts, const std::atomic<bool>& stop, int core) {
  Pin(SetOf({core}));
  std::vector<std::vector<ENetPeer*>> rooms;
  std::vector<pollfd> sockets;
  for (ENetHost* h : hosts) sockets.push_back({h->socket, POLLIN, 0});
  ENetEvent ev;
  while (!stop) {
    if (hosts.size() > 1) ::poll(sockets.data(), sockets.size(), 1);
    for (ENetHost* host : hosts) {
    int got = enet_host_service(host, &ev, hosts.size() > 1 ? 0 : 1);
    while (got > 0) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        if (!ev.peer->data) {
          std::uint32_t room = 0;
          std::memcpy(&room, ev.packet->data, sizeof room);
          if (rooms.size() <= room) rooms.resize(room + 1);
          rooms[room].push_back(ev.peer);
          ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(room + 1));
          enet_packet_destroy(ev.packet);
          const std::uint8_t joined = 'J';
          enet_peer_send(ev.peer, 0, enet_packet_create(&joined, 1, ENET_PACKET_FLAG_RELIABLE));
        } else {
          const auto room = reinterpret_cast<std::uintptr_t>(ev.peer->data) - 1;
          ENetPacket* out = enet_packet_create(ev.packet->data, ev.packet->dataLength, ev.packet->flags);
          for (ENetPeer* p : rooms[room])
            if (p != ev.peer) enet_peer_send(p, ev.channelID, out);
          if (out->referenceCount == 0) enet_packet_destroy(out);
          enet_packet_destroy(ev.packet);
        }
      }
      got = enet_host_check_events(host, &ev);
    }
    }
    for (ENetHost* host : hosts) enet_host_flush(host);  // what this round relayed leaves now, as the room server's does
  }
}

// Hosts of the room server on a thread on `core`, as the server's own threads run them.
void RoomRelay(EnetRoomServer& server, std::vector<std::size_t> hosts, const std::atomic<bool>& stop, int core) {
  Pin(SetOf({core}));
  const std::uint32_t pollMs = RoomServerOptions{}.pollMs;
  while (!stop) server.hosts().ServiceHosts(hosts, pollMs);
}

// ---- Members

struct Stats {
  std::vector<std::uint32_t> stream, call;  // latencies, µs
  std::uint64_t deliveries = 0, sentStreams = 0, sentCalls = 0;
  std::uint64_t skippedStreams = 0, skippedCalls = 0;  // sends a member fell too far behind to make
  std::size_t ready = 0;  // members of this thread in their rooms and sending
};

struct Member {
  int room = 0;
  int index = 0;  // in its room
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  bool ready = false;
  std::int32_t number = 0;
  std::int32_t object = 0;
  std::uint16_t method = 0;
  bool haveMethod = false;
  std::uint16_t sequence = 0;
  std::string ticket;  // the member's session at the server's backend (Mode::Server)
  double nextStream = 0, nextCall = 0, nextTry = 0;
  // Where in the send periods this member's sends fall (0 to 1): players' clients are not in
  // step with each other, so the members' sends are spread evenly over each period.
  double phase = 0;
};

void Send(Member& m, Channel channel, const std::vector<std::uint8_t>& bytes) {
  // Only the Reliable channel asks ENet to resend lost packets; a lost stream packet stays lost
  // and lowers the delivered share.
  const std::uint32_t flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  enet_peer_send(m.peer, static_cast<enet_uint8>(channel), enet_packet_create(bytes.data(), bytes.size(), flags));
}

void Send(Member& m, const wire::Message& msg, Channel channel = Channel::Reliable) { Send(m, channel, wire::Encode(msg)); }

struct Run {
  Mode mode;
  int rooms;
  double seconds;
  int clientThreads;
  std::uint16_t port;
  cpu_set_t clientCores;
  // The main thread sets measuring and stop, the client threads raise ready, and the relay thread
  // only reads.
  std::atomic<bool> measuring{false};
  std::atomic<bool> stop{false};
  std::atomic<int> ready{0};
};

void Record(Run& run, Stats& s, bool isCall, std::uint64_t sentUs) {
  // Arrivals outside the window are dropped, so warm-up traffic does not enter the figures.
  if (!run.measuring) return;
  const std::uint64_t now = NowUs();
  const auto lat = static_cast<std::uint32_t>(now > sentUs ? now - sentUs : 0);
  ++s.deliveries;
  (isCall ? s.call : s.stream).push_back(lat);
}

// A stream's first two values and a call's two arguments carry the sending time.
std::vector<float> StampValues(std::uint64_t us) {
  // A float holds whole numbers exactly only up to 24 bits, so the time is split into two halves
  // of that size. 20,000,000 µs becomes 1 and 3,222,784, and Unstamp joins them again without loss
  // for times below 2^48 µs.
  std::vector<float> v(12, 0.0f);
  v[0] = static_cast<float>(us >> 24);
  v[1] = static_cast<float>(us & 0xFFFFFF);
  return v;
}
std::uint64_t Unstamp(const std::vector<float>& v) {
  return v.size() < 2 ? 0 : (static_cast<std::uint64_t>(v[0]) << 24) | static_cast<std::uint64_t>(v[1]);
}

void OnPacket(Run& run, Member& m, Stats& s, const ENetPacket* p, double now) {
  if (run.mode == Mode::Bare) {
    if (p->dataLength == 1) {  // the relay has the member in its room
      if (!m.ready) run.ready++, s.ready++;
      m.ready = true;
      return;
    }
    std::uint64_t sent = 0;
    std::memcpy(&sent, p->data + 4, sizeof sent);
    Record(run, s, p->data[0] == 'C', sent);
    return;
  }
  auto msg = wire::Decode({p->data, p->dataLength});
  if (!msg) return;
  if (std::holds_alternative<wire::Welcome>(*msg)) {
    m.nextTry = now;
  } else if (auto* j = std::get_if<wire::Joined>(&*msg)) {
    m.number = j->you;
    m.object = m.number * wire::kObjectsPerMember + 1;
    Send(m, wire::Spawn{m.object, "Avatar", {}, {}, 0, ""});
    Send(m, wire::DefineName{"Ping"});
  } else if (auto* f = std::get_if<wire::JoinFailed>(&*msg)) {
    (void)f;
    m.nextTry = now + 0.05;  // the room's first member has not made it yet
  } else if (auto* n = std::get_if<wire::NameDefined>(&*msg)) {
    m.method = n->id;
    if (!m.haveMethod) run.ready++, s.ready++;
    m.haveMethod = m.ready = true;
  } else if (auto* st = std::get_if<wire::StreamRelay>(&*msg)) {
    Record(run, s, false, Unstamp(st->values));
  } else if (auto* c = std::get_if<wire::CallRelay>(&*msg)) {
    if (c->args.size() == 2)
      Record(run, s, true,
             (static_cast<std::uint64_t>(std::get<std::int32_t>(c->args[0])) << 31) |
                 static_cast<std::uint64_t>(std::get<std::int32_t>(c->args[1])));
  }
}

// The moment (µs) the send now made was due: the latest one of `next`'s period that has come;
// the ones before it are skipped (counted in `skipped`). Moves `next` to the one after it.
std::uint64_t DueUs(double& next, double period, double now, std::uint64_t* skipped) {
  const auto behind = static_cast<std::uint64_t>((now - next) / period);
  const double due = next + static_cast<double>(behind) * period;
  next = due + period;
  if (skipped) *skipped += behind;
  return static_cast<std::uint64_t>(due * 1e6);
}

// Members connect a few at a time, as players do: a storm of thousands of connections at
// once overflows the relay's socket and leaves some members without an answer for long.
constexpr std::size_t kJoiningAtOnce = 64;

void Members(Run& run, ENetHost* host, std::vector<Member>& members, Stats& s) {
  if (CPU_COUNT(&run.clientCores) > 0) Pin(run.clientCores);
  ENetEvent ev;
  ENetAddress relay{};
  enet_address_set_host_ip(&relay, "127.0.0.1");
  relay.port = run.port;
  std::size_t connecting = 0;
  while (!run.stop) {
    const double now = static_cast<double>(NowUs()) / 1e6;
    for (; connecting < members.size() && connecting < s.ready + kJoiningAtOnce; ++connecting) {
      Member& m = members[connecting];
      m.peer = enet_host_connect(host, &relay, wire::kChannelCount, 0);
      m.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(connecting));
    }
    for (int got = enet_host_service(host, &ev, 1); got > 0; got = enet_host_check_events(host, &ev)) {
      Member& m = members[reinterpret_cast<std::uintptr_t>(ev.peer->data)];
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        m.connected = true;
        if (run.mode == Mode::Bare) {
          std::uint32_t room = static_cast<std::uint32_t>(m.room);
          enet_peer_send(m.peer, 0, enet_packet_create(&room, sizeof room, ENET_PACKET_FLAG_RELIABLE));
        } else {
          Send(m, wire::Hello{wire::kVersion, "", m.ticket, "m"});
        }
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        OnPacket(run, m, s, ev.packet, now);
        enet_packet_destroy(ev.packet);
      }
    }
    const bool go = run.ready.load() >= static_cast<int>(run.rooms * kMembers);
    for (Member& m : members) {
      if (run.mode != Mode::Bare && m.connected && m.number == 0 && m.nextTry > 0 && now >= m.nextTry) {
        m.nextTry = 0;
        const std::string name = "Room" + std::to_string(m.room);
        if (m.index == 0) Send(m, wire::CreateRoom{name, kMembers, true, true, {}, {}, {}});
        else Send(m, wire::JoinRoom{name, {}});
      }
      if (!m.ready || !go) continue;
      if (m.nextStream == 0) {
        m.nextStream = now + kStreamPeriod * m.phase;
        m.nextCall = now + kCallPeriod * m.phase;
      }
      if (now >= m.nextStream) {
        const std::uint64_t us = DueUs(m.nextStream, kStreamPeriod, now, run.measuring ? &s.skippedStreams : nullptr);
        if (run.measuring) ++s.sentStreams;
        if (run.mode == Mode::Bare) {
          std::uint8_t b[64] = {'S'};
          std::memcpy(b + 4, &us, sizeof us);
          enet_peer_send(m.peer, 1, enet_packet_create(b, sizeof b, 0));
        } else {
          Send(m, wire::Stream{m.object, ++m.sequence, StampValues(us)}, Channel::Stream);
        }
      }
      if (now >= m.nextCall) {
        const std::uint64_t us = DueUs(m.nextCall, kCallPeriod, now, run.measuring ? &s.skippedCalls : nullptr);
        if (run.measuring) ++s.sentCalls;
        if (run.mode == Mode::Bare) {
          std::uint8_t b[32] = {'C'};
          std::memcpy(b + 4, &us, sizeof us);
          enet_peer_send(m.peer, 0, enet_packet_create(b, sizeof b, ENET_PACKET_FLAG_RELIABLE));
        } else {
          Send(m, wire::Call{m.object, m.method, wire::CallTarget::All, 0,
                             {static_cast<std::int32_t>(us >> 31), static_cast<std::int32_t>(us & 0x7FFFFFFF)}});
        }
      }
    }
    enet_host_flush(host);
  }
}

std::uint32_t Percentile(std::vector<std::uint32_t>& v, double p) {
  if (v.empty()) return 0;
  // The rank is rounded down: 100 values at 0.99 give 98.01, so index 98. The nth_element call
  // reorders the caller's vector, which does no harm to later calls on it.
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// brakmoor-server on the relay's core with a fresh data folder, and one signed-in guest session
// for each of `members`; false (and why, on standard error) when either fails.
bool StartServerExe(const std::string& exe, const std::filesystem::path& data, const std::vector<int>& cores,
                    int members, brakmoor::bench::ServerUnderTest* process, std::vector<std::string>* tickets) {
  std::filesystem::create_directories(data);
  cpu_set_t cpus = SetOf(cores);
  if (CPU_COUNT(&cpus) == 0) sched_getaffinity(0, sizeof cpus, &cpus);
  // All the sign-ins and members come from one address back to back, so its request, account and
  // connection limits are lifted; the other room limits stay as shipped (a room of 20 is within
  // them), set as in this process.
  *process = brakmoor::bench::StartServer(exe, data, cpus,
                                          {"--workers", "1", "--rooms-max-members", std::to_string(kMembers), "--rooms-peers-per-address", "0",
                                           "--address-rate", "0", "--session-rate", "0", "--accounts-per-hour", "0"});
  if (process->httpPort == 0 || process->roomsPort == 0) {
    std::fprintf(stderr, "%s did not start: %s\n", exe.c_str(), process->Log().c_str());
    return false;
  }
  const auto start = Clock::now();
  std::string error;
  *tickets = brakmoor::bench::SignInGuests(process->httpPort, "member-", members, &error);
  if (tickets->size() < static_cast<std::size_t>(members)) {
    std::fprintf(stderr, "%zu of %d guests signed in: %s\n", tickets->size(), members, error.c_str());
    return false;
  }
  std::printf("      %d guests signed in at the server's backend in %.2f s\n", members,
              std::chrono::duration<double>(Clock::now() - start).count());
  return true;
}

// The ENet hosts the room server opens with the shipped peer limit.
std::size_t ShippedHosts() {
  return brakmoor::net::EnetHosts::HostsFor({.maxPeers = static_cast<std::size_t>(RoomLimits{}.maxPeers)});
}

struct Setup {
  double seconds = 5;
  std::vector<int> cores{2};  // the relay's
  std::size_t hosts = 0;      // the room server's in this process (0: as the shipped limits open)
  int clientThreads = 4;
  cpu_set_t clientCores{};
  std::string serverExe;  // empty: the room server in this process
};

// The most members a relay can take; none: no limit here.
std::optional<int> RoomFor(Mode mode, const Setup& setup) {
  const auto perHost = static_cast<int>(brakmoor::net::kPeersPerEnetHost);
  switch (mode) {
    case Mode::Bare: return std::nullopt;  // it opens as many hosts as the members need
    case Mode::Rooms: return static_cast<int>(setup.hosts) * perHost;
    case Mode::Server: return RoomLimits{}.maxPeers;  // brakmoor-server's shipped limit
  }
  return std::nullopt;
}

int Measure(Mode mode, int rooms, const Setup& setup) {
  const double seconds = setup.seconds;
  const int total = rooms * kMembers;
  const char* name = mode == Mode::Bare ? "bare" : mode == Mode::Rooms ? "rooms" : "server";
  if (auto most = RoomFor(mode, setup); most && total > *most) {
    // Said on both streams, so that a table of figures does not lose the run without a word.
    const std::string why = std::string(name) + " rooms " + std::to_string(rooms) + ": NOT RUN: " +
                            std::to_string(total) + " members are more than its " + std::to_string(*most) +
                            " peers (more --hosts for the room server in this process)";
    std::printf("%s\n", why.c_str());
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stdout);
    return 0;
  }
  // A client thread's ENet host takes at most 4,095 members too (and the threads' shares differ
  // by a few).
  constexpr int kMembersPerClientThread = 4000;
  const int clientThreads =
      std::max(setup.clientThreads, (total + kMembersPerClientThread - 1) / kMembersPerClientThread);
  Run run{mode, rooms, seconds, clientThreads, 0, setup.clientCores};
  RelayCpu cpu;
  std::unique_ptr<EnetRoomServer> server;
  std::vector<ENetHost*> bare;
  brakmoor::bench::ServerUnderTest process;
  std::vector<std::string> tickets;
  const auto data = std::filesystem::temp_directory_path() /
                    ("brakmoor-relay-" + std::to_string(::getpid()) + "-" + std::to_string(rooms));
  std::vector<std::thread> relay;
  if (mode == Mode::Server) {
    const bool started = StartServerExe(setup.serverExe, data, setup.cores, total, &process, &tickets);
    if (!started) {
      brakmoor::bench::StopServer(process);
      std::error_code ec;
      std::filesystem::remove_all(data, ec);
      return 1;
    }
    run.port = process.roomsPort;
  } else if (mode == Mode::Rooms) {
    EnetServerOptions o;
    o.port = 0;
    o.maxPeers = setup.hosts * brakmoor::net::kPeersPerEnetHost;
    o.core.limits.maxMembersPerRoom = kMembers;
    o.core.limits.peersPerAddress = 0;  // every member comes from this process's address
    o.core.roomListInterval = 0.1;
    std::string error;
    server = EnetRoomServer::Open(std::move(o), &error);
    if (!server) {
      std::fprintf(stderr, "room server: %s\n", error.c_str());
      return 1;
    }
    run.port = server->port();
    // A thread per core, at most one per host, the hosts dealt out in turn (as the server does
    // on the cores it may run on).
    const std::size_t threads = std::min(server->hostCount(), setup.cores.size());
    for (std::size_t t = 0; t < threads; ++t) {
      std::vector<std::size_t> group;
      for (std::size_t h = t; h < server->hostCount(); h += threads) group.push_back(h);
      relay.emplace_back(RoomRelay, std::ref(*server), std::move(group), std::cref(run.stop), setup.cores[t]);
      cpu.Add(relay.back());
    }
  } else {
    // As many hosts on the port as the members need, the kernel spreading them.
    const auto perHost = static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID);
    const int count = std::max(1, (total + perHost - 1) / perHost);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = 0;
    for (int i = 0; i < count; ++i) {
      ENetHost* h = nullptr;
      if (count == 1) {
        h = enet_host_create(&a, ENET_PROTOCOL_MAXIMUM_PEER_ID, wire::kChannelCount, 0, 0);
      } else if ((h = enet_host_create(nullptr, ENET_PROTOCOL_MAXIMUM_PEER_ID, wire::kChannelCount, 0, 0))) {
        const int on = 1;
        if (::setsockopt(h->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
            enet_socket_bind(h->socket, &a) != 0 || enet_socket_get_address(h->socket, &h->address) != 0) {
          enet_host_destroy(h);
          h = nullptr;
        }
      }
      if (!h) {
        std::fprintf(stderr, "bare relay: cannot open ENet host %d of %d\n", i + 1, count);
        for (ENetHost* open : bare) enet_host_destroy(open);
        return 1;
      }
      a.port = h->address.port;
      bare.push_back(h);
    }
    run.port = a.port;
    relay.emplace_back(BareRelay, std::cref(bare), std::cref(run.stop), setup.cores.front());
    cpu.Add(relay.back());
  }

  // Each client thread is one ENet host with a peer (a member) per connection.
  std::vector<std::vector<Member>> groups(static_cast<std::size_t>(clientThreads));
  for (int i = 0; i < total; ++i) {
    // A room's members on different threads, and the rooms' first members spread over them too.
    const auto t = static_cast<std::size_t>((i + i / kMembers) % clientThreads);
    Member m;
    m.room = i / kMembers;
    m.index = i % kMembers;
    m.phase = (i + 0.5) / total;
    if (!tickets.empty()) m.ticket = tickets[static_cast<std::size_t>(i)];
    groups[t].push_back(m);
  }
  std::vector<ENetHost*> hosts;
  for (auto& g : groups) {
    hosts.push_back(enet_host_create(nullptr, std::max<std::size_t>(1, g.size()), wire::kChannelCount, 0, 0));
    for (Member& m : g) m.host = hosts.back();
  }
  std::vector<Stats> stats(groups.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < groups.size(); ++t)
    threads.emplace_back(Members, std::ref(run), hosts[t], std::ref(groups[t]), std::ref(stats[t]));

  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (run.ready.load() < total && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool allReady = run.ready.load() >= total;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // settle into the rates
  const auto cpuNow = [&] { return process.pid > 0 ? brakmoor::bench::CpuSeconds(process.pid) : cpu.Seconds(); };
  double load[3] = {0, 0, 0};
  run.measuring = true;
  const double cpuStart = cpuNow();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  run.measuring = false;
  const double cpuSpent = cpuNow() - cpuStart;
  getloadavg(load, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // what is on its way arrives
  run.stop = true;
  for (auto& t : threads) t.join();
  for (auto& t : relay) t.join();

  Stats all;
  for (auto& s : stats) {
    all.deliveries += s.deliveries;
    all.sentStreams += s.sentStreams;
    all.sentCalls += s.sentCalls;
    all.skippedStreams += s.skippedStreams;
    all.skippedCalls += s.skippedCalls;
    all.stream.insert(all.stream.end(), s.stream.begin(), s.stream.end());
    all.call.insert(all.call.end(), s.call.begin(), s.call.end());
  }
  const double expected = static_cast<double>(all.sentStreams + all.sentCalls) * (kMembers - 1);
  const std::size_t relayHosts = server ? server->hostCount() : mode == Mode::Server ? ShippedHosts() : bare.size();
  std::printf("%-6s rooms %3d  members %5d  hosts %zu  %s deliveries/s %9.0f  stream p50 %6.2f ms p99 %6.2f ms  call p99 %6.2f ms"
              "  delivered %6.2f %%  relay CPU %5.1f %% (%.2f us a delivery)  load %.1f\n",
              name, rooms, total, relayHosts, allReady ? "   " : "(!)",
              static_cast<double>(all.deliveries) / seconds, Percentile(all.stream, 0.5) / 1000.0,
              Percentile(all.stream, 0.99) / 1000.0, Percentile(all.call, 0.99) / 1000.0,
              expected > 0 ? 100.0 * static_cast<double>(all.deliveries) / expected : 0.0, 100.0 * cpuSpent / seconds,
              all.deliveries ? 1e6 * cpuSpent / static_cast<double>(all.deliveries) : 0.0, load[0]);
  const std::uint64_t skipped = all.skippedStreams + all.skippedCalls;
  const std::uint64_t due = skipped + all.sentStreams + all.sentCalls;
  std::printf("      sends skipped by members behind their pace: %llu of %llu due (%.3f %%; %llu streams, "
              "%llu calls)\n",
              static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(due),
              due ? 100.0 * static_cast<double>(skipped) / static_cast<double>(due) : 0.0,
              static_cast<unsigned long long>(all.skippedStreams), static_cast<unsigned long long>(all.skippedCalls));
  std::fflush(stdout);
  if (!allReady) {
    int connected = 0, joined = 0, ready = 0;
    for (const auto& g : groups)
      for (const Member& m : g) {
        connected += m.connected;
        joined += m.number != 0;
        ready += m.ready;
      }
    std::printf("      not all members were ready in time: %d connected, %d in their rooms, %d ready of %d\n",
                connected, joined, ready, total);
  }
  if (server)
    std::printf("      room core: %llu packets in, %llu bad, %llu relayed, %llu peers disconnected\n",
                static_cast<unsigned long long>(server->stats().packetsIn),
                static_cast<unsigned long long>(server->stats().badPackets),
                static_cast<unsigned long long>(server->stats().relayed),
                static_cast<unsigned long long>(server->stats().peersDisconnected));
  for (ENetHost* h : hosts) enet_host_destroy(h);
  for (ENetHost* h : bare) enet_host_destroy(h);
  if (mode == Mode::Server) {
    const int status = brakmoor::bench::StopServer(process);
    const std::string log = process.Log();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::printf("      the server did not stop cleanly (status %d); its log:\n%s", status, log.c_str());
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  return 0;
}

}  // namespace

int Usage(const char* self, bool asked) {
  std::fprintf(asked ? stdout : stderr,
               "usage: %s [--rooms N,N,...] [--seconds S] [--core C,C,...] [--hosts H] [--client-threads T]\n"
               "          [--client-cores C,C,...] [--without-bare] [--server-exe PATH]\n"
               "  --rooms           runs of this many full rooms of %d members each (default 25)\n"
               "  --seconds         measured seconds per run (default 5)\n"
               "  --core            the relay's cores, -1 for none (default 2); the room server's hosts take\n"
               "                    them in turn, the bare relay the first\n"
               "  --hosts           the room server's ENet hosts in this process (default %zu, as shipped)\n"
               "  --client-threads  threads of members (default 4; more when the members need them)\n"
               "  --client-cores    the member threads' cores (default: this process's, less the relay's)\n"
               "  --without-bare    only the room server's runs\n"
               "  --server-exe      run this brakmoor-server instead of the room server in this process\n",
               self, kMembers, ShippedHosts());
  return asked ? 0 : 2;
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t comma = text.find(',', at);
    out.push_back(std::atoi(text.substr(at, comma - at).c_str()));
    at = comma == std::string::npos ? text.size() : comma + 1;
  }
  return out;
}

int main(int argc, char** argv) {
  std::vector<int> roomCounts{25};
  Setup setup;
  std::vector<int> clientCores;
  bool bare = true;
  for (int i = 1; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") return Usage(argv[0], true);
    if (flag == "--without-bare") {
      bare = false;
      --i;
      continue;
    }
    if (i + 1 >= argc) return Usage(argv[0], false);
    const std::string value = argv[i + 1];
    if (flag == "--rooms") {
      roomCounts = Numbers(value);
    } else if (flag == "--seconds") {
      setup.seconds = std::atof(value.c_str());
    } else if (flag == "--core") {
      setup.cores = Numbers(value);
      if (setup.cores.empty()) setup.cores = {-1};
    } else if (flag == "--hosts") {
      setup.hosts = static_cast<std::size_t>(std::max(1, std::atoi(value.c_str())));
    } else if (flag == "--client-threads") {
      setup.clientThreads = std::max(1, std::atoi(value.c_str()));
    } else if (flag == "--client-cores") {
      clientCores = Numbers(value);
    } else if (flag == "--server-exe") {
      setup.serverExe = value;
    } else {
      return Usage(argv[0], false);
    }
  }
  if (!StartEnet()) return 1;
  if (setup.hosts == 0) setup.hosts = ShippedHosts();
  if (clientCores.empty()) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &mine) && std::find(setup.cores.begin(), setup.cores.end(), c) == setup.cores.end())
        clientCores.push_back(c);
  }
  setup.clientCores = SetOf(clientCores);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("relay cores %s, room server hosts %zu, %d client threads on cores %s, %u cores here, load %.1f %.1f %.1f, "
              "%.0f s per run; room server: %s\n",
              ListOf(setup.cores).c_str(), setup.serverExe.empty() ? setup.hosts : ShippedHosts(),
              setup.clientThreads, ListOf(clientCores).c_str(), std::thread::hardware_concurrency(), load[0], load[1],
              load[2], setup.seconds, setup.serverExe.empty() ? "in this process" : setup.serverExe.c_str());
  const Mode served = setup.serverExe.empty() ? Mode::Rooms : Mode::Server;
  for (int rooms : roomCounts) {
    if (rooms < 1) continue;
    if (bare && Measure(Mode::Bare, rooms, setup) != 0) return 1;
    if (Measure(served, rooms, setup) != 0) return 1;
  }
  return 0;
}
