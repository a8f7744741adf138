#include "services/rooms/enet_transport.h"

#include <enet/enet.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace brakmoor::rooms {

using wire::Channel;

namespace {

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

Channel ChannelOf(std::uint8_t id) {
  return id < wire::kChannelCount ? static_cast<Channel>(id) : Channel::Unreliable;
}

}  // namespace

// ---- Server

struct EnetRoomServer::Output final : RoomOutput {
  net::EnetHosts* hosts = nullptr;

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> packet) override {
    hosts->Send(peer, static_cast<std::uint8_t>(channel), DeliveryOf(channel), packet);
  }
  void SendToMany(std::span<const PeerId> to, Channel channel, std::span<const std::uint8_t> packet) override {
    hosts->SendToMany(to, static_cast<std::uint8_t>(channel), DeliveryOf(channel), packet);
  }
  void Drop(PeerId peer) override { hosts->Drop(peer); }
};

struct EnetRoomServer::Handler final : net::PeerHandler {
  RoomCore* core = nullptr;

  // Tickets are checked on a thread of their own: the backend may be busy committing, and the
  // hosts' threads serve everyone else meanwhile. The answers reach the core in the next tick.
  Authenticator authenticate;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<PeerId, std::string>> toCheck;                 // under mutex
  std::vector<std::pair<PeerId, std::optional<PeerIdentity>>> checked;  // under mutex
  bool stopping = false;                                               // under mutex
  std::thread checker;

  void StartChecks(Authenticator a) {
    authenticate = std::move(a);
    checker = std::thread([this] {
      std::unique_lock lock(mutex);
      while (true) {
        wake.wait(lock, [&] { return stopping || !toCheck.empty(); });
        if (stopping) return;
        auto [peer, ticket] = std::move(toCheck.front());
        toCheck.pop_front();
        lock.unlock();
        auto who = authenticate(ticket);
        lock.lock();
        checked.emplace_back(peer, std::move(who));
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
  ~Handler() override {
    if (!checker.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    checker.join();
  }

  void Connected(net::PeerId peer, std::string_view address) override { core->Connected(peer, address); }
  void Received(net::PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> packet) override {
    core->Receive(peer, ChannelOf(channel), packet);
  }
  void Disconnected(net::PeerId peer) override { core->Disconnected(peer); }
  void Tick() override {
    std::vector<std::pair<PeerId, std::optional<PeerIdentity>>> answers;
    {
      std::lock_guard lock(mutex);
      answers.swap(checked);
    }
    for (auto& [peer, who] : answers) core->TicketChecked(peer, std::move(who));
    core->Tick();
  }
};

std::unique_ptr<EnetRoomServer> EnetRoomServer::Open(EnetServerOptions options, std::string* error) {
  std::unique_ptr<EnetRoomServer> s(new EnetRoomServer());
  s->output_ = std::make_unique<Output>();
  if (!options.core.clock) {
    const auto start = std::chrono::steady_clock::now();
    options.core.clock = [start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  }
  s->handler_ = std::make_unique<Handler>();
  if (options.authenticate) {
    Handler* handler = s->handler_.get();
    options.core.checkTicket = [handler](PeerId peer, const std::string& ticket) { handler->Check(peer, ticket); };
    s->handler_->StartChecks(std::move(options.authenticate));
  }
  s->core_ = std::make_unique<RoomCore>(std::move(options.core), *s->output_);
  s->handler_->core = s->core_.get();
  net::EnetHostsOptions hosts;
  hosts.address = options.address;
  hosts.port = options.port;
  hosts.maxPeers = options.maxPeers;
  hosts.peersPerHost = options.peersPerHost;
  hosts.channels = wire::kChannelCount;
  hosts.timeoutMs = options.timeoutMs;
  s->hosts_ = net::EnetHosts::Open(hosts, *s->handler_, error);
  if (!s->hosts_) return nullptr;
  s->output_->hosts = s->hosts_.get();
  return s;
}

EnetRoomServer::~EnetRoomServer() {
  if (hosts_) hosts_->Stop();
}

// ---- Client

EnetLink::EnetLink(std::string host, std::uint16_t port)
    : where_([address = EnetAddress{std::move(host), port}] { return address; }) {}

EnetLink::EnetLink(std::function<EnetAddress()> where) : where_(std::move(where)) {}

EnetLink::~EnetLink() { Reset(); }

void EnetLink::Reset() {
  if (peer_) enet_peer_reset(peer_);
  if (host_) enet_host_destroy(host_);
  peer_ = nullptr;
  host_ = nullptr;
  open_ = closing_ = false;
}

void EnetLink::Open() {
  if (host_) return;
  if (!StartEnet()) {
    failed_ = true;
    return;
  }
  host_ = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  const EnetAddress where = where_();
  ENetAddress address{};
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
  enet_peer_timeout(peer_, 32, 5000, 10000);
}

void EnetLink::Send(Channel channel, std::span<const std::uint8_t> packet) {
  if (!open_ || closing_) return;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), FlagsOf(channel));
  if (p && enet_peer_send(peer_, static_cast<enet_uint8>(channel), p) != 0) enet_packet_destroy(p);
  enet_host_flush(host_);
}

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
  int got = enet_host_service(host_, &ev, waitMs);
  while (got > 0 && host_) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        open_ = true;
        out.push_back({LinkEvent::Kind::Opened, Channel::Reliable, {}, {}});
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        out.push_back({LinkEvent::Kind::Packet, ChannelOf(ev.channelID),
                       {ev.packet->data, ev.packet->data + ev.packet->dataLength}, {}});
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: {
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
