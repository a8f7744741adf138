/*
 * Carries the room protocol over ENet at both ends. On the server each ENet host is paired with a
 * shard that has its own room core; a packet is numbered on the host it came by and handed to the
 * core that holds the peer, as posted work when that core belongs to another host. A Route shared
 * by the shards records where the peer is and how far its traffic has been handled, so the order
 * survives a move between cores. Tickets go to a checker thread, whose answers come back as posted
 * work. The client link owns one ENet host with one peer and turns ENet's events into link events
 * when it is polled.
 */
#include "services/rooms/enet_transport.h"

#include <enet/enet.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace brakmoor::rooms {

using wire::Channel;

namespace {

// Used by the client's Send; the choices must match those of DeliveryOf, which gives the server's
// packets the same guarantees.
std::uint32_t FlagsOf(Channel channel) {
  switch (channel) {
    case Channel::Reliable: return ENET_PACKET_FLAG_RELIABLE;
    case Channel::Stream: return 0;  // unreliable, sequenced on its channel
    case Channel::Unreliable: return ENET_PACKET_FLAG_UNSEQUENCED;
  }
  return ENET_PACKET_FLAG_RELIABLE;
}

net::Delivery DeliveryOf(Channel channel) {
  switch (channel) {
    case Channel::Reliable: return net::Delivery::Reliable;
    case Channel::Stream: return net::Delivery::Sequenced;
    case Channel::Unreliable: return net::Delivery::Unsequenced;
  }
  return net::Delivery::Reliable;
}

// The number comes from the other end, so it is cast only when it names a wire channel; anything
// higher counts as Unreliable, and no out-of-range enum value reaches the core.
Channel ChannelOf(std::uint8_t id) {
  return id < wire::kChannelCount ? static_cast<Channel>(id) : Channel::Unreliable;
}

}  // namespace

// ---- Server

struct EnetRoomServer::Output final : RoomOutput {
  // Null until Open has made the hosts. The cores are built with a reference to this output before
  // that, so they must send nothing earlier.
  net::EnetHosts* hosts = nullptr;

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> packet) override {
    hosts->Send(peer, static_cast<std::uint8_t>(channel), DeliveryOf(channel), packet);
  }
  void SendToMany(std::span<const PeerId> to, Channel channel, std::span<const std::uint8_t> packet) override {
    hosts->SendToMany(to, static_cast<std::uint8_t>(channel), DeliveryOf(channel), packet);
  }
  void Drop(PeerId peer) override { hosts->Drop(peer); }
};

// Where a peer's traffic goes: the core that holds it. The peer's own host numbers what the
// peer sends, and the core that holds it handles it in that order, so what was on its way to
// the core it left and is passed on from there comes before what came after.
struct Route {
  // Stored with release by the core that lets the peer go and loaded with acquire on other hosts'
  // threads, which also passes on the plain counter `handled`. The counter `numbered` is touched
  // only on the host the peer came by.
  std::atomic<int> core;  // -1: the peer is gone
  std::uint64_t numbered = 0;  // by the peer's host
  std::uint64_t handled = 0;   // by the core holding the peer
  explicit Route(int at) : core(at) {}
};

// Handles the events of its own host's peers and lets its core reach the other cores. A peer's
// entry in `came` stays with the host it connected to, while its entry in `held` travels with the
// peer.
struct EnetRoomServer::Shard final : net::PeerHandler, RoomPeers {
  std::size_t index = 0;
  std::vector<std::unique_ptr<Shard>>* all = nullptr;
  net::EnetHosts* hosts = nullptr;
  std::unique_ptr<RoomCore> core;
  // The peers that came by this host, and the peers this core holds (of any host).
  std::unordered_map<PeerId, std::shared_ptr<Route>> came, held;
  // What came for a peer held here ahead of something still on its way (by number).
  struct Early {
    bool gone = false;
    Channel channel = Channel::Reliable;
    std::vector<std::uint8_t> packet;
  };
  // Ordered by number so that Deliver can look up exactly the one due next. A peer's map goes when
  // it is emptied, or when the peer moves or is forgotten.
  std::unordered_map<PeerId, std::map<std::uint64_t, Early>> early;

  Shard& at(std::size_t i) { return *(*all)[i]; }

  // A peer's packet (or its going, with `gone`) numbered `n`, on the core that holds the peer.
  void Deliver(const std::shared_ptr<Route>& route, PeerId peer, std::uint64_t n, bool gone, Channel channel,
               std::span<const std::uint8_t> packet) {
    const int there = route->core.load(std::memory_order_acquire);
    if (there < 0) return;
    if (static_cast<std::size_t>(there) != index) {
      // The posted work must not depend on the caller's span, so it carries its own bytes. If the
      // peer has moved again by the time it runs, that Deliver passes it on once more.
      std::vector<std::uint8_t> copy(packet.begin(), packet.end());
      hosts->Post(static_cast<std::size_t>(there), [this, there, route, peer, n, gone, channel, copy = std::move(copy)] {
        at(static_cast<std::size_t>(there)).Deliver(route, peer, n, gone, channel, copy);
      });
      return;
    }
    // With `handled` at 5, number 7 waits in `early`. Number 5 is applied and nothing follows, as
    // 6 is missing; when 6 comes it is applied and 7 goes right after it.
    if (n != route->handled) {
      early[peer].emplace(n, Early{gone, channel, {packet.begin(), packet.end()}});
      return;
    }
    // The core may move or forget the peer inside this call, which is why the loop below reads the
    // route and looks up `early` afresh each time round.
    Apply(route, peer, gone, channel, packet);
    // What came early follows, while the peer stays here.
    while (route->core.load(std::memory_order_relaxed) == static_cast<int>(index)) {
      auto waiting = early.find(peer);
      if (waiting == early.end()) break;
      auto next = waiting->second.find(route->handled);
      if (next == waiting->second.end()) break;
      // Taken out before it is applied, since Apply can lead to Move or Forgotten, and both erase
      // this peer's map.
      Early e = std::move(next->second);
      waiting->second.erase(next);
      if (waiting->second.empty()) early.erase(waiting);
      Apply(route, peer, e.gone, e.channel, e.packet);
    }
  }
  void Apply(const std::shared_ptr<Route>& route, PeerId peer, bool gone, Channel channel,
             std::span<const std::uint8_t> packet) {
    // Counted before the core sees the packet: if the core moves the peer in this very call, the
    // next core must already expect the following number.
    ++route->handled;
    if (gone) core->Disconnected(peer);
    else core->Receive(peer, channel, packet);
  }

  // net::PeerHandler: this host's peers.
  void Connected(net::PeerId peer, std::string_view address) override {
    auto route = std::make_shared<Route>(static_cast<int>(index));
    came[peer] = route;
    held[peer] = route;
    core->Connected(peer, address);
  }
  void Received(net::PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> packet) override {
    auto it = came.find(peer);
    if (it == came.end()) return;
    // A reference of its own, because handling the packet can end in Forgotten, which erases the
    // entry `it` points to.
    const std::shared_ptr<Route> route = it->second;
    Deliver(route, peer, route->numbered++, false, ChannelOf(channel), packet);
  }
  void Disconnected(net::PeerId peer) override {
    auto it = came.find(peer);
    if (it == came.end()) return;
    const std::shared_ptr<Route> route = std::move(it->second);
    came.erase(it);
    // The going takes a number like a packet, so the core hears of it after everything the peer
    // sent before.
    Deliver(route, peer, route->numbered++, true, Channel::Reliable, {});
  }
  void Tick() override;
  bool Busy() const override { return core->busy(); }

  // RoomPeers: the cores of the server.
  void Post(std::size_t i, std::function<void(RoomCore&)> work) override {
    hosts->Post(i, [this, i, work = std::move(work)] { work(*at(i).core); });
  }
  // Goes by the host the peer came by, whose `came` leads to the Route, and follows that to the
  // holding core. If the peer is gone the work is dropped without notice.
  void Reach(PeerId peer, std::function<void(RoomCore&)> work) override {
    const std::size_t home = net::HostOf(peer);
    if (home >= all->size()) return;
    hosts->Post(home, [this, home, peer, work = std::move(work)] {
      Shard& h = at(home);
      if (auto it = h.came.find(peer); it != h.came.end()) h.Follow(it->second, std::move(work));
    });
  }
  // Runs the work on the core that holds the peer, posting itself onward as long as the peer has
  // moved in the meantime.
  void Follow(std::shared_ptr<Route> route, std::function<void(RoomCore&)> work) {
    const int there = route->core.load(std::memory_order_acquire);
    if (there < 0) return;
    if (static_cast<std::size_t>(there) == index) return work(*core);
    hosts->Post(static_cast<std::size_t>(there), [this, there, route, work = std::move(work)] {
      at(static_cast<std::size_t>(there)).Follow(route, work);
    });
  }
  // Hands the peer's Route to core `i`. The entry in `held` is in place there before `arrive`
  // runs, so the new core can forget the peer or move it on at once.
  void Move(PeerId peer, std::size_t i, std::function<void(RoomCore&)> arrive) override {
    auto it = held.find(peer);
    if (it == held.end()) return;
    std::shared_ptr<Route> route = std::move(it->second);
    held.erase(it);
    // The peer reaches its new core before anything sent its way from now on, and what this
    // core sent it is on its way before what the new one will.
    hosts->PostAfterSends(i, [this, i, peer, route, arrive = std::move(arrive)] {
      Shard& there = at(i);
      there.held[peer] = route;
      arrive(*there.core);
    });
    route->core.store(static_cast<int>(i), std::memory_order_release);
    if (auto waiting = early.find(peer); waiting != early.end()) {
      // The route now names the new core, so Deliver posts each of these there under its original
      // number instead of keeping it here.
      for (auto& [n, e] : waiting->second) Deliver(route, peer, n, e.gone, e.channel, e.packet);
      early.erase(waiting);
    }
  }
  // Called by the core once it has erased the peer. The -1 stops packets and work still on their
  // way, and the entry in `came` is erased on its own host, by a post if that is another one.
  void Forgotten(PeerId peer) override {
    auto it = held.find(peer);
    if (it == held.end()) return;
    it->second->core.store(-1, std::memory_order_release);
    held.erase(it);
    early.erase(peer);
    const std::size_t home = net::HostOf(peer);
    if (home == index) came.erase(peer);
    else if (home < all->size()) hosts->Post(home, [this, home, peer] { at(home).came.erase(peer); });
  }
};

// Tickets are checked on a thread of their own: the backend may be busy committing, and the
// hosts' threads serve everyone else meanwhile. Each answer goes to the core holding the peer,
// before its next tick.
struct EnetRoomServer::Checks {
  Authenticator authenticate;
  std::vector<std::unique_ptr<Shard>>* shards = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<PeerId, std::string>> toCheck;  // under mutex
  bool stopping = false;                                // under mutex
  std::thread checker;

  // Called at the end of Open, once the hosts exist, because the answers are posted through them.
  void Start(Authenticator a) {
    authenticate = std::move(a);
    checker = std::thread([this] {
      std::unique_lock lock(mutex);
      while (true) {
        wake.wait(lock, [&] { return stopping || !toCheck.empty(); });
        // Tickets still queued at this point stay unanswered.
        if (stopping) return;
        auto [peer, ticket] = std::move(toCheck.front());
        toCheck.pop_front();
        // Released for the slow call so that Check, which runs on a host's thread, is not held up
        // behind the backend.
        lock.unlock();
        // The answer enters by shard 0 only because some shard has to post it; Reach finds the
        // peer's core itself.
        auto who = authenticate(ticket);
        (*shards)[0]->Reach(peer, [peer, who](RoomCore& core) { core.TicketChecked(peer, who); });
        lock.lock();
      }
    });
  }
  void Check(PeerId peer, const std::string& ticket) {
    {
      std::lock_guard lock(mutex);
      toCheck.emplace_back(peer, ticket);
    }
    wake.notify_one();
  }
  ~Checks() { Stop(); }
  // May be called twice, by the server's destructor and by ~Checks: the second call finds nothing
  // to join. It waits for a check in progress to finish.
  void Stop() {
    if (!checker.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    checker.join();
  }
};

void EnetRoomServer::Shard::Tick() { core->Tick(); }

// The parts refer to each other, so the order is fixed: output, cores and shards first, then the
// hosts that take the shards as handlers, and last the host pointers, filled in before anything
// can run.
std::unique_ptr<EnetRoomServer> EnetRoomServer::Open(EnetServerOptions options, std::string* error) {
  std::unique_ptr<EnetRoomServer> s(new EnetRoomServer());
  s->output_ = std::make_unique<Output>();
  if (!options.core.clock) {
    // Every core gets a copy of this clock with the same start, so their times can be compared.
    const auto start = std::chrono::steady_clock::now();
    options.core.clock = [start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  }
  net::EnetHostsOptions hosts;
  hosts.address = options.address;
  hosts.port = options.port;
  hosts.maxPeers = options.maxPeers;
  hosts.peersPerHost = options.peersPerHost;
  hosts.channels = wire::kChannelCount;
  hosts.timeoutMs = options.timeoutMs;
  const std::size_t count = net::EnetHosts::HostsFor(hosts);

  s->checks_ = std::make_unique<Checks>();
  s->checks_->shards = &s->shards_;
  if (options.authenticate) {
    Checks* checks = s->checks_.get();
    options.core.checkTicket = [checks](PeerId peer, const std::string& ticket) { checks->Check(peer, ticket); };
  }
  // A core per host, each with its own random draws; with several, they share a directory.
  if (count > 1) s->directory_ = std::make_unique<RoomDirectory>();
  std::vector<net::PeerHandler*> handlers;
  for (std::size_t i = 0; i < count; ++i) {
    auto shard = std::make_unique<Shard>();
    shard->index = i;
    shard->all = &s->shards_;
    RoomCoreOptions core = options.core;
    // With seed 1 and three hosts the cores draw from seeds 1, 2 and 3.
    core.seed = options.core.seed + i;
    // With one host the directory is null, and the core then counts peers, addresses and tickets
    // by itself.
    core.shard = {i, count, s->directory_.get(), shard.get()};
    shard->core = std::make_unique<RoomCore>(std::move(core), *s->output_);
    handlers.push_back(shard.get());
    s->shards_.push_back(std::move(shard));
  }
  s->hosts_ = net::EnetHosts::Open(hosts, handlers, error);
  if (!s->hosts_) return nullptr;
  s->output_->hosts = s->hosts_.get();
  for (auto& shard : s->shards_) shard->hosts = s->hosts_.get();
  if (options.authenticate) s->checks_->Start(std::move(options.authenticate));
  return s;
}

// The checker stops first because it posts to the hosts, then the hosts' threads, which run the
// shards. The members then go in reverse order, the output that the cores refer to last.
EnetRoomServer::~EnetRoomServer() {
  if (checks_) checks_->Stop();
  if (hosts_) hosts_->Stop();
}

RoomCoreStats EnetRoomServer::stats() const {
  RoomCoreStats sum;
  for (const auto& shard : shards_) {
    const RoomCoreStats& s = shard->core->stats();
    sum.packetsIn += s.packetsIn;
    sum.badPackets += s.badPackets;
    sum.peersDisconnected += s.peersDisconnected;
    sum.relayed += s.relayed;
    sum.implausibleHits += s.implausibleHits;
  }
  return sum;
}

// ---- Client

EnetLink::EnetLink(std::string host, std::uint16_t port)
    : where_([address = EnetAddress{std::move(host), port}] { return address; }) {}

EnetLink::EnetLink(std::function<EnetAddress()> where) : where_(std::move(where)) {}

EnetLink::~EnetLink() { Reset(); }

// Drops the connection without telling the server. The peer lives in the host's memory, so it is
// reset first. `failed_` is left alone for Poll to report.
void EnetLink::Reset() {
  if (peer_) enet_peer_reset(peer_);
  if (host_) enet_host_destroy(host_);
  peer_ = nullptr;
  host_ = nullptr;
  open_ = closing_ = false;
}

// Does nothing while a host exists, be it connecting, open or closing. A failure is not returned
// but kept in `failed_`, and the next Poll reports it as Unreachable.
void EnetLink::Open() {
  if (host_) return;
  if (!StartEnet()) {
    failed_ = true;
    return;
  }
  // A client host: bound to no address, with room for one peer and no bandwidth limits.
  host_ = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  const EnetAddress where = where_();
  ENetAddress address{};
  // A literal address is tried first; only a name goes to the lookup, which can block.
  if (!host_ || (enet_address_set_host_ip(&address, where.host.c_str()) != 0 &&
                 enet_address_set_host(&address, where.host.c_str()) != 0)) {
    Reset();
    failed_ = true;
    return;
  }
  address.port = where.port;
  peer_ = enet_host_connect(host_, &address, wire::kChannelCount, 0);
  if (!peer_) {
    Reset();
    failed_ = true;
    return;
  }
  net::SetPeerPatience(peer_, net::kConnectTimeoutMs);
}

void EnetLink::Send(Channel channel, std::span<const std::uint8_t> packet) {
  if (!open_ || closing_) return;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), FlagsOf(channel));
  // ENet takes the packet over only if the send succeeds; otherwise it is still ours to destroy.
  if (p && enet_peer_send(peer_, static_cast<enet_uint8>(channel), p) != 0) enet_packet_destroy(p);
  enet_host_flush(host_);
}

// The disconnect waits for packets already queued. Closed is reported by a later Poll, so the link
// must still be polled after this.
void EnetLink::Close() {
  if (!peer_ || closing_) return;
  closing_ = true;
  enet_peer_disconnect_later(peer_, 0);
  enet_host_flush(host_);
}

void EnetLink::Poll(std::vector<LinkEvent>& out, std::uint32_t waitMs) {
  if (failed_) {  // a link that could not even start: nothing answers
    failed_ = false;
    out.push_back({LinkEvent::Kind::Closed, Channel::Reliable, {}, LinkClosed::Unreachable});
    return;
  }
  if (!host_) return;
  ENetEvent ev;
  // Only this call may wait; the loop then drains the events already there with
  // enet_host_check_events, which does not wait.
  int got = enet_host_service(host_, &ev, waitMs);
  net::CapResendWaits(host_);
  while (got > 0 && host_) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        open_ = true;
        net::SetPeerPatience(peer_, net::kSilentPeerTimeoutMs);
        out.push_back({LinkEvent::Kind::Opened, Channel::Reliable, {}, {}});
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        out.push_back({LinkEvent::Kind::Packet, ChannelOf(ev.channelID),
                       {ev.packet->data, ev.packet->data + ev.packet->dataLength}, {}});
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: {
        // `closing_` is tested first, since a link closed after it had opened has `open_` set as
        // well. A disconnect before any Opened means that nobody answered.
        const LinkClosed how = closing_ ? LinkClosed::ByClient : open_ ? LinkClosed::Lost : LinkClosed::Unreachable;
        peer_ = nullptr;  // ENet has reset it
        Reset();
        out.push_back({LinkEvent::Kind::Closed, Channel::Reliable, {}, how});
        return;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(host_, &ev);
  }
}

}  // namespace brakmoor::rooms
