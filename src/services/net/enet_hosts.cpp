#include "services/net/enet_hosts.h"

#include "services/net/enet_patience.h"

#include <enet/enet.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace brakmoor::net {

namespace {

// How long a host with no peers waits for its socket or a wake-up before it looks again.
constexpr std::uint32_t kIdleHostWaitMs = 200;
// How often a host caps its peers' resend waits: the scan reads every peer slot of the host,
// which under load would cost more than the traffic of a round; a wait ENet doubled past the
// cap is brought back within this long.
constexpr enet_uint32 kResendCapEveryMs = 10;

std::uint32_t FlagsOf(Delivery delivery) {
  switch (delivery) {
    case Delivery::Reliable: return ENET_PACKET_FLAG_RELIABLE;
    // Without a flag ENet sends unreliably but in sequence, so a packet older than the last one
    // delivered is discarded.
    case Delivery::Sequenced: return 0;
    case Delivery::Unsequenced: return ENET_PACKET_FLAG_UNSEQUENCED;
  }
  return ENET_PACKET_FLAG_RELIABLE;
}

// The id itself is stored in ENet's user pointer, with nothing allocated behind it. Ids start at
// 1, so a null pointer means the peer has no id or has been dropped.
PeerId IdOf(const ENetPeer* peer) { return reinterpret_cast<std::uintptr_t>(peer->data); }

// The host the current thread is servicing, so a send to one of its own peers goes straight out.
thread_local const void* tServicing = nullptr;

}  // namespace

bool StartEnet() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    started = enet_initialize() == 0;
    if (started) std::atexit(enet_deinitialize);
  });
  return started;
}

// Sends and drops one host's thread made for the peers of another during a round, handed over
// at once: the packets' bytes back to back, each send naming its receivers in `to`.
struct Batch {
  struct Item {
    std::uint32_t offset = 0, size = 0;  // in `bytes`
    std::uint32_t first = 0, count = 0;  // in `to`
    std::uint8_t channel = 0;
    Delivery delivery = Delivery::Reliable;
    bool drop = false;  // the receivers' connections end instead
  };
  std::vector<std::uint8_t> bytes;
  std::vector<PeerId> to;
  std::vector<Item> items;
  bool empty() const { return items.empty(); }
  void clear() {
    bytes.clear();
    to.clear();
    items.clear();
  }
  void Add(std::span<const PeerId> receivers, std::uint8_t channel, Delivery delivery,
           std::span<const std::uint8_t> packet, bool drop) {
    items.push_back({static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(packet.size()),
                     static_cast<std::uint32_t>(to.size()), static_cast<std::uint32_t>(receivers.size()), channel,
                     delivery, drop});
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    to.insert(to.end(), receivers.begin(), receivers.end());
  }
  void Append(const Batch& more) {
    for (Item i : more.items) {
      i.offset += static_cast<std::uint32_t>(bytes.size());
      i.first += static_cast<std::uint32_t>(to.size());
      items.push_back(i);
    }
    bytes.insert(bytes.end(), more.bytes.begin(), more.bytes.end());
    to.insert(to.end(), more.to.begin(), more.to.end());
  }
};

struct EnetHosts::Host {
  ENetHost* host = nullptr;
  int wake = -1;  // an eventfd, with several hosts: written when something is queued here
  std::size_t index = 0;
  PeerHandler* handler = nullptr;
  std::mutex* lock = nullptr;  // around every call of its handler: the shared one, or `ownLock`
  std::mutex ownLock;
  // Touched only by the thread servicing this host.
  std::unordered_map<PeerId, ENetPeer*> peers;
  PeerId nextPeer = 1;
  std::atomic<std::size_t> connected{0};  // peers.size(), for other threads
  enet_uint32 lastCap = 0;  // when its resend waits were last capped (ENet's clock)
  std::vector<std::uint32_t> lossSeen;  // each peer slot's lost packets at that time

  void CapResends() {
    const enet_uint32 now = enet_time_get();
    if (now - lastCap < kResendCapEveryMs) return;
    lastCap = now;
    CapResendWaits(host, &lossSeen);
  }

  // Sends and drops asked for by other hosts' threads, and work posted for the handler.
  struct Queued {
    std::vector<PeerId> to;
    std::uint8_t channel = 0;
    Delivery delivery = Delivery::Reliable;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // none: drop `to`
  };
  std::mutex queueMutex;
  std::vector<Queued> queue;
  std::vector<std::function<void()>> posted;
  std::vector<Batch> inbox;     // from each other host (under queueMutex)
  std::vector<Batch> draining;  // the inbox being carried out (this host's thread)
  std::vector<Batch> outbox;    // for each other host, this round's (this host's thread)
  bool woken = false;  // the wake-up is written and not yet taken (under queueMutex)

  ~Host() {
    if (host) {
      // Its peers hear at once that the service has gone (a stop, a restart), not only at
      // their timeout.
      for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(p, 0);
      enet_host_destroy(host);
    }
    if (wake >= 0) ::close(wake);
  }

  // Runs on the servicing thread, or directly for a single host. The packet is created at the
  // first receiver still present, so a list of departed peers costs nothing.
  void SendNow(std::span<const PeerId> to, std::uint8_t channel, Delivery delivery,
               std::span<const std::uint8_t> bytes) {
    // One buffer for every receiver: ENet counts its references.
    ENetPacket* p = nullptr;
    for (PeerId id : to) {
      auto it = peers.find(id);
      if (it == peers.end()) continue;
      if (!p && !(p = enet_packet_create(bytes.data(), bytes.size(), FlagsOf(delivery)))) return;
      enet_peer_send(it->second, channel, p);
    }
    // A packet that no peer accepted has no references, so ENet will not free it and it must be
    // destroyed here.
    if (p && p->referenceCount == 0) enet_packet_destroy(p);
  }

  void DropNow(PeerId id) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    enet_peer_disconnect_later(it->second, 0);
    it->second->data = nullptr;  // the handler has forgotten it
    peers.erase(it);
    connected = peers.size();
  }

  void Wake() {
    if (wake < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
  }

  // Once per round at most: what is queued before the host takes its wake-up is handled in
  // that round, and what comes after wakes it again.
  void Enqueue(Queued q) {
    bool first;
    {
      std::lock_guard guard(queueMutex);
      queue.push_back(std::move(q));
      first = !std::exchange(woken, true);
    }
    if (first) Wake();
  }
  void TakeWakeUp() {
    {
      std::lock_guard guard(queueMutex);
      woken = false;
    }
    std::uint64_t n;
    [[maybe_unused]] const auto read = ::read(wake, &n, sizeof n);
  }

  void DrainQueue() {
    std::vector<Queued> work;
    {
      std::lock_guard guard(queueMutex);
      work.swap(queue);
      for (std::size_t i = 0; i < inbox.size(); ++i) std::swap(inbox[i], draining[i]);
    }
    for (Batch& b : draining) {
      for (const Batch::Item& i : b.items) {
        const std::span<const PeerId> to(b.to.data() + i.first, i.count);
        if (i.drop) {
          for (PeerId id : to) DropNow(id);
        } else {
          SendNow(to, i.channel, i.delivery, {b.bytes.data() + i.offset, i.size});
        }
      }
      b.clear();  // its buffers go back for the next hand-over
    }
    for (auto& q : work) {
      if (!q.bytes) {
        for (PeerId id : q.to) DropNow(id);
      } else {
        SendNow(q.to, q.channel, q.delivery, *q.bytes);
      }
    }
  }
};

struct EnetHosts::Shared {
  std::mutex lock;  // around every call of a handler shared by every host
  // The peers the shared handler knows: one another host dropped may still speak until its
  // drop is carried out on its own host (under `lock`).
  std::unordered_set<PeerId> known;
  std::atomic<bool> stop{false};
};

std::size_t EnetHosts::HostsFor(const EnetHostsOptions& options) {
  const std::size_t perHost = std::clamp<std::size_t>(options.peersPerHost, 1, kPeersPerEnetHost);
  return std::clamp<std::size_t>((options.maxPeers + perHost - 1) / perHost, 1, kMaxEnetHosts);
}

std::unique_ptr<EnetHosts> EnetHosts::Open(const EnetHostsOptions& options, PeerHandler& handler, std::string* error) {
  auto s = OpenHosts(options, error);
  if (!s) return nullptr;
  for (auto& h : s->hosts_) {
    h->handler = &handler;
    h->lock = &s->shared_->lock;
  }
  return s;
}

std::unique_ptr<EnetHosts> EnetHosts::Open(const EnetHostsOptions& options, const std::vector<PeerHandler*>& handlers,
                                           std::string* error) {
  if (handlers.size() != HostsFor(options)) {
    if (error) *error = "a handler is needed for each of the " + std::to_string(HostsFor(options)) + " hosts";
    return nullptr;
  }
  auto s = OpenHosts(options, error);
  if (!s) return nullptr;
  s->oneHandler_ = false;
  for (std::size_t i = 0; i < s->hosts_.size(); ++i) {
    s->hosts_[i]->handler = handlers[i];
    s->hosts_[i]->lock = &s->hosts_[i]->ownLock;
  }
  return s;
}

std::unique_ptr<EnetHosts> EnetHosts::OpenHosts(const EnetHostsOptions& options, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<EnetHosts> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!StartEnet()) return fail("ENet could not be started");
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options.address.c_str()) != 0 &&
      enet_address_set_host(&address, options.address.c_str()) != 0)
    return fail("cannot resolve " + options.address);
  address.port = options.port;
  const std::string where = options.address + ":" + std::to_string(options.port) + " (UDP)";

  const std::size_t perHost = std::clamp<std::size_t>(options.peersPerHost, 1, kPeersPerEnetHost);
  const std::size_t count = HostsFor(options);
  const std::size_t channels = std::clamp<std::size_t>(options.channels, 1, ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT);

  std::unique_ptr<EnetHosts> s(new EnetHosts());
  s->timeoutMs_ = options.timeoutMs;
  s->shared_ = std::make_unique<Shared>();
  if (count == 1) {
    auto h = std::make_unique<Host>();
    h->host = enet_host_create(&address, perHost, channels, 0, 0);
    if (!h->host) return fail("cannot listen on " + where);
    s->port_ = h->host->address.port;
    s->hosts_.push_back(std::move(h));
    return s;
  }

  // Several sockets share the port. Another process on it would share it too, so first make
  // sure nobody holds it.
  if (address.port != 0) {
    const ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    const bool free = probe != ENET_SOCKET_NULL && enet_socket_bind(probe, &address) == 0;
    if (probe != ENET_SOCKET_NULL) enet_socket_destroy(probe);
    if (!free) return fail("cannot listen on " + where + ": the port is in use");
  }
  for (std::size_t i = 0; i < count; ++i) {
    auto h = std::make_unique<Host>();
    h->index = i;
    h->host = enet_host_create(nullptr, perHost, channels, 0, 0);  // its socket, not yet bound
    if (!h->host) return fail("cannot open an ENet host for " + where);
    const int on = 1;
    if (::setsockopt(h->host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        enet_socket_bind(h->host->socket, &address) != 0 ||
        enet_socket_get_address(h->host->socket, &h->host->address) != 0)
      return fail("cannot listen on " + where);
    address.port = h->host->address.port;  // the first one chose it, when asked for any
    h->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (h->wake < 0) return fail("cannot make a wake-up descriptor for " + where);
    s->hosts_.push_back(std::move(h));
  }
  s->port_ = address.port;
  for (auto& h : s->hosts_) {
    h->inbox.resize(count);
    h->draining.resize(count);
    h->outbox.resize(count);
  }
  return s;
}

// The threads use the hosts and the shared state, so they are joined before the members go.
EnetHosts::~EnetHosts() { Stop(); }

std::vector<std::size_t> EnetHosts::PeersPerHost() const {
  std::vector<std::size_t> out;
  for (const auto& h : hosts_) out.push_back(h->connected.load());
  return out;
}

void EnetHosts::HandOver(Host& h) {
  for (std::size_t d = 0; d < h.outbox.size(); ++d) {
    Batch& out = h.outbox[d];
    if (out.empty()) continue;
    Host& to = *hosts_[d];
    bool first;
    {
      std::lock_guard guard(to.queueMutex);
      Batch& in = to.inbox[h.index];
      if (in.empty()) std::swap(in, out);
      else in.Append(out);
      first = !std::exchange(to.woken, true);
    }
    out.clear();
    if (first) to.Wake();
  }
}

void EnetHosts::RunPosted(Host& h) {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard guard(h.queueMutex);
    work.swap(h.posted);
  }
  for (auto& w : work) w();
}

// A host with nobody on it has no timers to run: it sleeps until a packet or a wake-up comes.
// The first host also runs the shared handler's tick, so it keeps the short wait; a host's own
// handler may have work of its own.
std::uint32_t EnetHosts::WaitOf(std::size_t index, std::uint32_t timeoutMs) {
  Host& h = *hosts_[index];
  if (h.connected == 0 && (oneHandler_ ? index != 0 : !h.handler->Busy()))
    return std::max<std::uint32_t>(timeoutMs, kIdleHostWaitMs);
  return timeoutMs;
}

void EnetHosts::Service(std::size_t index, std::uint32_t timeoutMs) { Round(index, WaitOf(index, timeoutMs)); }

void EnetHosts::ServiceHosts(std::span<const std::size_t> group, std::uint32_t pollMs) {
  if (group.size() == 1) return Service(group.front(), pollMs);
  // One wait on every socket and wake-up of the group, then a round of each host.
  thread_local std::vector<pollfd> fds;
  fds.clear();
  std::uint32_t wait = kIdleHostWaitMs;
  for (std::size_t i : group) {
    fds.push_back({hosts_[i]->host->socket, POLLIN, 0});
    fds.push_back({hosts_[i]->wake, POLLIN, 0});
    wait = std::min(wait, WaitOf(i, pollMs));
  }
  ::poll(fds.data(), fds.size(), static_cast<int>(wait));
  for (std::size_t i : group) Round(i, 0);
}

void EnetHosts::Round(std::size_t index, std::uint32_t timeoutMs) {
  Host& h = *hosts_[index];
  Shared& sh = *shared_;
  tServicing = &h;
  ENetEvent ev;
  int got;
  if (h.wake < 0) {
    got = enet_host_service(h.host, &ev, timeoutMs);
    h.CapResends();
  } else {
    pollfd fds[2] = {{h.host->socket, POLLIN, 0}, {h.wake, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(timeoutMs)) > 0 && (fds[1].revents & POLLIN)) h.TakeWakeUp();
    h.DrainQueue();
    got = enet_host_service(h.host, &ev, 0);
    h.CapResends();
  }
  std::unique_lock lock(*h.lock);
  if (!oneHandler_) RunPosted(h);  // what other hosts passed on comes before what arrived since
  while (got > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const PeerId id = h.nextPeer++ * kMaxEnetHosts + index;
        ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        SetPeerPatience(ev.peer, timeoutMs_);
        h.peers[id] = ev.peer;
        h.connected = h.peers.size();
        if (oneHandler_) sh.known.insert(id);
        char address[64] = "unknown";
        enet_address_get_host_ip(&ev.peer->address, address, sizeof address);
        h.handler->Connected(id, address);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE:
        if (ev.peer->data) {
          const PeerId id = IdOf(ev.peer);
          if (!oneHandler_ || sh.known.contains(id))
            h.handler->Received(id, ev.channelID, {ev.packet->data, ev.packet->dataLength});
        }
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (ev.peer->data) {
          const PeerId id = IdOf(ev.peer);
          h.peers.erase(id);
          h.connected = h.peers.size();
          ev.peer->data = nullptr;
          if (!oneHandler_ || sh.known.erase(id)) h.handler->Disconnected(id);
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(h.host, &ev);
  }
  RunPosted(h);
  if (!oneHandler_ || index == 0) h.handler->Tick();
  lock.unlock();
  HandOver(h);
  if (h.wake >= 0) h.DrainQueue();
  enet_host_flush(h.host);
  tServicing = nullptr;
}

void EnetHosts::Start(std::uint32_t pollMs, std::size_t threads) {
  if (!threads_.empty()) return;
  shared_->stop = false;
  if (threads == 0) {
    // More threads than the cores it may run on would only take turns on them.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    threads = cores > 0 ? static_cast<std::size_t>(cores) : hosts_.size();
  }
  threads = std::clamp<std::size_t>(threads, 1, hosts_.size());
  for (std::size_t t = 0; t < threads; ++t) {
    std::vector<std::size_t> group;
    for (std::size_t i = t; i < hosts_.size(); i += threads) group.push_back(i);
    threads_.emplace_back([this, group = std::move(group), pollMs] {
      while (!shared_->stop.load(std::memory_order_relaxed)) ServiceHosts(group, pollMs);
    });
  }
}

void EnetHosts::Stop() {
  if (!shared_) return;
  shared_->stop = true;
  for (auto& h : hosts_) h->Wake();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void EnetHosts::Send(PeerId peer, std::uint8_t channel, Delivery delivery, std::span<const std::uint8_t> packet) {
  SendToMany({&peer, 1}, channel, delivery, packet);
}

void EnetHosts::SendToMany(std::span<const PeerId> peers, std::uint8_t channel, Delivery delivery,
                           std::span<const std::uint8_t> packet) {
  if (hosts_.size() == 1) return hosts_[0]->SendNow(peers, channel, delivery, packet);
  // Each host's receivers, in one go.
  thread_local std::vector<std::vector<PeerId>> byHost;
  byHost.resize(hosts_.size());
  for (PeerId id : peers)
    if (HostOf(id) < hosts_.size()) byHost[HostOf(id)].push_back(id);
  std::shared_ptr<const std::vector<std::uint8_t>> copy;
  Host* from = Servicing();
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    if (byHost[i].empty()) continue;
    Host& h = *hosts_[i];
    if (from == &h) {
      h.SendNow(byHost[i], channel, delivery, packet);
    } else if (from) {
      from->outbox[i].Add(byHost[i], channel, delivery, packet, false);  // handed over after the round
    } else {
      if (!copy) copy = std::make_shared<const std::vector<std::uint8_t>>(packet.begin(), packet.end());
      h.Enqueue({byHost[i], channel, delivery, copy});
    }
    byHost[i].clear();
  }
}

void EnetHosts::Drop(PeerId peer) {
  const std::size_t index = HostOf(peer);
  if (index >= hosts_.size()) return;
  if (oneHandler_ && !shared_->known.erase(peer)) return;
  Host& h = *hosts_[index];
  if (tServicing == &h || hosts_.size() == 1) return h.DropNow(peer);
  // After what was sent to it this round.
  if (Host* from = Servicing()) return from->outbox[index].Add({&peer, 1}, 0, Delivery::Reliable, {}, true);
  h.Enqueue({{peer}, 0, Delivery::Reliable, nullptr});
}

EnetHosts::Host* EnetHosts::Servicing() const {
  for (const auto& h : hosts_)
    if (tServicing == h.get()) return h.get();
  return nullptr;
}

void EnetHosts::PostAfterSends(std::size_t index, std::function<void()> work) {
  if (Host* from = Servicing()) HandOver(*from);
  Post(index, std::move(work));
}

void EnetHosts::Post(std::size_t index, std::function<void()> work) {
  Host& h = *hosts_[index];
  bool first;
  {
    std::lock_guard guard(h.queueMutex);
    h.posted.push_back(std::move(work));
    first = !std::exchange(h.woken, true);
  }
  if (first) h.Wake();
}

}  // namespace brakmoor::net
