/*
 * Plays the network between room clients and a RoomCore in the same process, with loss, delay,
 * jitter and duplicates. Each link has a Path: sending numbers a packet and Transmit queues it
 * with a due time; Poll then runs Pump, which gives due datagrams to Arrive, and so to the core or
 * the client's inbox. Nothing moves by itself: a path's deliveries and resends happen only while
 * its own link is polled. The link methods and NewLink take mutex_; Pump, Arrive, Transmit,
 * SendOnPath and Output need it held already and must not lock it again.
 */
#include "services/rooms/embedded_network.h"

#include <algorithm>
#include <deque>

namespace brakmoor::rooms {

using wire::Channel;

namespace {

// What travels on a path besides the packets themselves.
enum Kind : std::uint8_t { kOpen, kAccept, kUnreachable, kData, kAck, kDrop };

// The sequence is the packet's number on its channel or, for kAck, the number being acknowledged.
// Unreliable packets and the handshake carry 0.
struct Datagram {
  bool toServer = true;
  std::uint8_t kind = kData;
  Channel channel = Channel::Reliable;
  std::uint32_t sequence = 0;
  std::vector<std::uint8_t> packet;
};

// One direction of a path: the sender's unacknowledged reliable packets and the receiver's
// order.
struct Direction {
  struct Unacked {
    std::vector<std::uint8_t> packet;
    double resendAt = 0;
  };
  std::uint32_t nextReliable = 0;
  std::map<std::uint32_t, Unacked> unacked;
  std::uint32_t expected = 0;
  std::map<std::uint32_t, std::vector<std::uint8_t>> early;  // arrived ahead of `expected`
  // Stream numbers start at 1 because lastStream starts at 0 and Arrive drops anything not above
  // it; a first packet numbered 0 would be lost.
  std::uint32_t nextStream = 1;
  std::uint32_t lastStream = 0;
};

// With no latency a reply is due at once and joins the queue being emptied, so the loop in Pump
// needs an end of its own.
constexpr int kMaxDeliveriesPerPump = 1 << 20;

}  // namespace

struct EmbeddedNetwork::Path {
  enum class State { Idle, Opening, Open };
  std::uint64_t id = 0;
  Clock clock;
  double now = 0;  // the clock as the owner last read it: other threads never call `clock`
  LinkConditions conditions;
  State state = State::Idle;
  PeerId peer = 0;
  // True while the core counts this peer as connected. It decides whether packets reach the core
  // and whether the core is told of a disconnect.
  bool serverKnows = false;
  bool serverClosing = false;
  int refusals = 0;
  Direction up, down;  // up: client to server
  std::multimap<std::pair<double, std::uint64_t>, Datagram> queue;
  std::vector<LinkEvent> inbox;

  // Twice the slowest one-way trip plus a margin, so an acknowledgement still under way does not
  // cause a resend. Latency 0.05 and jitter 0.01 give 0.13 seconds; a perfect link gives 0.01,
  // raised to 0.02.
  double ResendAfter() const {
    return std::max(0.02, 2 * (conditions.latency + conditions.jitter) + 0.01);
  }
  // The inbox is left alone, so events the client has not polled yet survive the end of the
  // connection. Peer, conditions and refusals stay too.
  void Reset() {
    state = State::Idle;
    serverKnows = serverClosing = false;
    up = {};
    down = {};
    queue.clear();
  }
};

struct EmbeddedNetwork::Output final : RoomOutput {
  EmbeddedNetwork* network = nullptr;
  // These pointers do not own the paths, so an entry has to go before its path is freed.
  std::map<PeerId, Path*> byPeer;

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> packet) override {
    auto it = byPeer.find(peer);
    if (it == byPeer.end() || it->second->state != Path::State::Open || it->second->serverClosing) return;
    network->SendOnPath(*it->second, false, channel, packet);
  }
  // The client is not told here: Pump sends kDrop once the reliable packets have been
  // acknowledged. Clearing serverKnows keeps later client packets from the core and spares it a
  // Disconnected for a peer it dropped itself.
  void Drop(PeerId peer) override {
    if (auto it = byPeer.find(peer); it != byPeer.end()) {
      it->second->serverClosing = true;
      it->second->serverKnows = false;
    }
  }
};

std::shared_ptr<EmbeddedNetwork> EmbeddedNetwork::Make(EmbeddedNetworkOptions options) {
  // The network has to be owned by a shared pointer from the start, because NewLink calls
  // shared_from_this.
  return std::shared_ptr<EmbeddedNetwork>(new EmbeddedNetwork(std::move(options)));
}

EmbeddedNetwork::EmbeddedNetwork(EmbeddedNetworkOptions options)
    : output_(std::make_unique<Output>()), random_(options.seed) {
  output_->network = this;
  // The core reads coreTime_, which only Touch moves, so its time stands still between pumps.
  options.core.clock = [this] { return coreTime_; };
  core_ = std::make_unique<RoomCore>(std::move(options.core), *output_);
}

EmbeddedNetwork::~EmbeddedNetwork() = default;

std::unique_ptr<EmbeddedLink> EmbeddedNetwork::NewLink(Clock clock, LinkConditions conditions) {
  std::lock_guard lock(mutex_);
  auto path = std::make_unique<Path>();
  path->id = nextLink_++;
  path->clock = std::move(clock);
  path->conditions = conditions;
  const std::uint64_t id = path->id;
  paths_.emplace(id, std::move(path));
  // The link shares ownership of the network, so the network lives at least as long as its links.
  // The path stays in paths_ until the link's destructor removes it.
  return std::unique_ptr<EmbeddedLink>(new EmbeddedLink(shared_from_this(), id));
}

// Links bring their own clocks, and the core's time must not run backwards: after one link at 5.0,
// another at 4.8 leaves it at 5.0.
void EmbeddedNetwork::Touch(double now) { coreTime_ = std::max(coreTime_, now); }

void EmbeddedNetwork::Transmit(Path& path, bool toServer, std::uint8_t kind, Channel channel, std::uint32_t sequence,
                               std::span<const std::uint8_t> packet) {
  const LinkConditions& c = path.conditions;
  std::uniform_real_distribution<double> unit(0, 1);
  const bool lossy = kind == kData || kind == kAck;
  // Loss is drawn once, before the copies are made, so a duplicated packet is not half lost. The
  // handshake is exempt because nothing resends it.
  if (lossy && c.loss > 0 && unit(random_) < c.loss) return;
  const int copies = lossy && c.duplicate > 0 && unit(random_) < c.duplicate ? 2 : 1;
  // The connection handshake itself is not delayed; what travels on it is.
  const double now = path.now;
  for (int i = 0; i < copies; ++i) {
    // Each copy draws its own jitter, so packets can overtake one another. For equal due times
    // order_ in the key keeps the order of sending.
    const double due = lossy ? now + c.latency + (c.jitter > 0 ? c.jitter * unit(random_) : 0) : now;
    path.queue.emplace(std::pair{due, order_++},
                       Datagram{toServer, kind, channel, sequence, {packet.begin(), packet.end()}});
  }
}

void EmbeddedNetwork::SendOnPath(Path& path, bool toServer, Channel channel, std::span<const std::uint8_t> packet) {
  Direction& d = toServer ? path.up : path.down;
  switch (channel) {
    case Channel::Reliable: {
      const std::uint32_t seq = d.nextReliable++;
      // The copy is kept before the first try, so a packet that Transmit loses is still there for
      // Pump to resend.
      d.unacked[seq] = {{packet.begin(), packet.end()}, path.now + path.ResendAfter()};
      return Transmit(path, toServer, kData, channel, seq, packet);
    }
    case Channel::Stream:
      return Transmit(path, toServer, kData, channel, d.nextStream++, packet);
    case Channel::Unreliable:
      return Transmit(path, toServer, kData, channel, 0, packet);
  }
}

void EmbeddedNetwork::Arrive(Path& path, bool toServer, std::uint8_t kind, Channel channel, std::uint32_t sequence,
                             std::vector<std::uint8_t> packet) {
  Direction& in = toServer ? path.up : path.down;    // what this side receives
  Direction& out = toServer ? path.down : path.up;   // what this side sent
  auto deliver = [&](std::vector<std::uint8_t> bytes) {
    if (toServer) {
      if (path.serverKnows) core_->Receive(path.peer, channel, bytes);
    } else {
      path.inbox.push_back({LinkEvent::Kind::Packet, channel, std::move(bytes), {}});
    }
  };
  switch (kind) {
    case kOpen:
      if (path.state != Path::State::Opening) return;
      // Set before Connected, so that if the core drops the peer inside that call, Drop's change
      // to the flag stands.
      path.serverKnows = true;
      core_->Connected(path.peer);
      return Transmit(path, false, kAccept, Channel::Reliable, 0, {});
    case kAccept:
      if (path.state != Path::State::Opening) return;
      path.state = Path::State::Open;
      path.inbox.push_back({LinkEvent::Kind::Opened, Channel::Reliable, {}, {}});
      return;
    case kUnreachable:
      path.Reset();
      path.inbox.push_back({LinkEvent::Kind::Closed, Channel::Reliable, {}, LinkClosed::Unreachable});
      return;
    case kDrop:
      path.Reset();
      path.inbox.push_back({LinkEvent::Kind::Closed, Channel::Reliable, {}, LinkClosed::ByServer});
      return;
    case kAck:
      // Acknowledgements travel against the data, so they clear what the receiving side sent. A
      // repeated one finds nothing to erase and does no harm.
      out.unacked.erase(sequence);
      return;
    case kData:
      break;
  }
  switch (channel) {
    case Channel::Reliable:
      // Copies are acknowledged as well: the earlier acknowledgement may have been lost, and
      // without a new one the sender would go on resending.
      Transmit(path, !toServer, kAck, channel, sequence, {});
      if (sequence < in.expected || in.early.contains(sequence)) return;  // a copy
      if (sequence > in.expected) {
        in.early.emplace(sequence, std::move(packet));
        return;
      }
      deliver(std::move(packet));
      ++in.expected;
      // Delivers what was waiting behind the gap. If 0, 2, 1 arrive, 2 waits in early; 1 is
      // delivered and raises expected to 2, then 2 follows and expected becomes 3.
      for (auto it = in.early.find(in.expected); it != in.early.end(); it = in.early.find(in.expected)) {
        auto bytes = std::move(it->second);
        in.early.erase(it);
        ++in.expected;
        deliver(std::move(bytes));
      }
      return;
    case Channel::Stream:
      // Gaps are not filled on this channel: once 5 has been delivered, a late 4 or a second 5 is
      // dropped.
      if (sequence <= in.lastStream) return;  // older than one delivered
      in.lastStream = sequence;
      return deliver(std::move(packet));
    case Channel::Unreliable:
      return deliver(std::move(packet));
  }
}

void EmbeddedNetwork::Pump(std::uint64_t link) {
  auto found = paths_.find(link);
  if (found == paths_.end()) return;
  Path& path = *found->second;
  const double now = path.now = path.clock();
  Touch(now);
  for (int n = 0; n < kMaxDeliveriesPerPump && !path.queue.empty() && path.queue.begin()->first.first <= now; ++n) {
    // The entry is taken out first because Arrive may add to the queue or, through Reset, clear it
    // while the datagram is still in use.
    auto node = path.queue.extract(path.queue.begin());
    Datagram& d = node.mapped();
    Arrive(path, d.toServer, d.kind, d.channel, d.sequence, std::move(d.packet));
  }
  // Resend what was not acknowledged in time, both ways.
  for (bool toServer : {true, false}) {
    Direction& d = toServer ? path.up : path.down;
    for (auto& [seq, u] : d.unacked) {
      if (u.resendAt > now) continue;
      // Transmit only adds to the queue, so unacked can be walked safely here. The resent packet
      // is delivered by a later Pump at the earliest.
      u.resendAt = now + path.ResendAfter();
      Transmit(path, toServer, kData, Channel::Reliable, seq, u.packet);
    }
  }
  // The server ended the connection: once what it sent has arrived, the client hears of it.
  if (path.serverClosing && path.down.unacked.empty()) {
    path.serverClosing = false;
    output_->byPeer.erase(path.peer);
    Transmit(path, false, kDrop, Channel::Reliable, 0, {});
  }
  // The core ticks after the arrivals, on the time set by Touch, and only when some link is
  // polled.
  core_->Tick();
}

// ---- The device's end

EmbeddedLink::~EmbeddedLink() {
  std::lock_guard lock(network_->mutex_);
  auto it = network_->paths_.find(id_);
  if (it == network_->paths_.end()) return;
  // The core is told while the path still exists, then the pointer in byPeer goes, and last the
  // path it points to.
  if (it->second->serverKnows) network_->core_->Disconnected(it->second->peer);
  network_->output_->byPeer.erase(it->second->peer);
  network_->paths_.erase(it);
}

void EmbeddedLink::Open() {
  std::lock_guard lock(network_->mutex_);
  auto& path = *network_->paths_.at(id_);
  if (path.state != EmbeddedNetwork::Path::State::Idle) return;
  path.Reset();
  path.state = EmbeddedNetwork::Path::State::Opening;
  if (path.peer) network_->output_->byPeer.erase(path.peer);
  path.now = path.clock();
  // Every opening gets a new peer number, so the core does not mistake a returning client for its
  // earlier connection.
  path.peer = network_->nextPeer_++;
  network_->output_->byPeer[path.peer] = &path;
  // A refused opening uses up one refusal and never reaches the core; the client gets Closed with
  // Unreachable when it polls.
  if (path.refusals > 0) {
    --path.refusals;
    return network_->Transmit(path, false, kUnreachable, Channel::Reliable, 0, {});
  }
  network_->Transmit(path, true, kOpen, Channel::Reliable, 0, {});
}

void EmbeddedLink::Send(Channel channel, std::span<const std::uint8_t> packet) {
  std::lock_guard lock(network_->mutex_);
  auto& path = *network_->paths_.at(id_);
  if (path.state != EmbeddedNetwork::Path::State::Open) return;
  path.now = path.clock();
  network_->SendOnPath(path, true, channel, packet);
}

void EmbeddedLink::Close() { End(LinkClosed::ByClient); }

void EmbeddedLink::Break() { End(LinkClosed::Lost); }

// Takes effect at once: the core hears of it now, and Reset discards whatever was still
// travelling. On an idle path it does nothing, so closing twice gives one Closed event.
void EmbeddedLink::End(LinkClosed cause) {
  std::lock_guard lock(network_->mutex_);
  auto& path = *network_->paths_.at(id_);
  if (path.state == EmbeddedNetwork::Path::State::Idle) return;
  if (path.serverKnows) network_->core_->Disconnected(path.peer);
  network_->output_->byPeer.erase(path.peer);
  path.Reset();
  path.inbox.push_back({LinkEvent::Kind::Closed, Channel::Reliable, {}, cause});
}

void EmbeddedLink::Poll(std::vector<LinkEvent>& out, std::uint32_t) {
  std::lock_guard lock(network_->mutex_);
  network_->Pump(id_);
  auto& path = *network_->paths_.at(id_);
  // Events are added behind what the caller already has in the vector, which is not cleared.
  for (auto& e : path.inbox) out.push_back(std::move(e));
  path.inbox.clear();
}

void EmbeddedLink::SetConditions(LinkConditions conditions) {
  std::lock_guard lock(network_->mutex_);
  // Datagrams already queued keep their due times; the new conditions apply to what is sent from
  // now on.
  network_->paths_.at(id_)->conditions = conditions;
}

void EmbeddedLink::RefuseNextOpens(int count) {
  std::lock_guard lock(network_->mutex_);
  // Replaces the number still left and does not add to it, so 0 cancels pending refusals.
  network_->paths_.at(id_)->refusals = count;
}

std::shared_ptr<EmbeddedNetwork> SharedEmbeddedNetwork() {
  static std::mutex mutex;
  // Held weakly, so the network ends with its last user and the next call makes a fresh one. The
  // mutex keeps two first callers from making one each.
  static std::weak_ptr<EmbeddedNetwork> shared;
  std::lock_guard lock(mutex);
  auto s = shared.lock();
  if (!s) {
    EmbeddedNetworkOptions o;
    o.core.roomListInterval = 0;
    s = EmbeddedNetwork::Make(std::move(o));
    shared = s;
  }
  return s;
}

}  // namespace brakmoor::rooms
