#include "services/rooms/enet_transport.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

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

Channel ChannelOf(std::uint8_t id) {
  return id < wire::kChannelCount ? static_cast<Channel>(id) : Channel::Unreliable;
}

PeerId IdOf(const ENetPeer* peer) { return reinterpret_cast<std::uintptr_t>(peer->data); }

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

// ---- Server

struct EnetRoomServer::Output final : RoomOutput {
  std::unordered_map<PeerId, ENetPeer*> peers;

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> packet) override {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), FlagsOf(channel));
    if (p && enet_peer_send(it->second, static_cast<enet_uint8>(channel), p) != 0) enet_packet_destroy(p);
  }
  void SendToMany(std::span<const PeerId> to, Channel channel, std::span<const std::uint8_t> packet) override {
    // One buffer for every receiver: ENet counts its references.
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), FlagsOf(channel));
    if (!p) return;
    for (PeerId id : to)
      if (auto it = peers.find(id); it != peers.end()) enet_peer_send(it->second, static_cast<enet_uint8>(channel), p);
    if (p->referenceCount == 0) enet_packet_destroy(p);
  }
  void Drop(PeerId peer) override {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    enet_peer_disconnect_later(it->second, 0);
    it->second->data = nullptr;  // the core has forgotten it
    peers.erase(it);
  }
};

std::unique_ptr<EnetRoomServer> EnetRoomServer::Open(EnetServerOptions options, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<EnetRoomServer> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!StartEnet()) return fail("ENet could not be started");
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options.address.c_str()) != 0 &&
      enet_address_set_host(&address, options.address.c_str()) != 0)
    return fail("cannot resolve " + options.address);
  address.port = options.port;
  std::unique_ptr<EnetRoomServer> s(new EnetRoomServer());
  s->host_ = enet_host_create(&address, std::min<std::size_t>(options.maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID),
                              wire::kChannelCount, 0, 0);
  if (!s->host_)
    return fail("cannot listen on " + options.address + ":" + std::to_string(options.port) + " (UDP)");
  s->timeoutMs_ = options.timeoutMs;
  s->output_ = std::make_unique<Output>();
  if (!options.core.clock) {
    const auto start = std::chrono::steady_clock::now();
    options.core.clock = [start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  }
  s->core_ = std::make_unique<RoomCore>(std::move(options.core), *s->output_);
  return s;
}

EnetRoomServer::~EnetRoomServer() {
  if (host_) enet_host_destroy(host_);
}

std::uint16_t EnetRoomServer::port() const { return host_->address.port; }

void EnetRoomServer::Service(std::uint32_t timeoutMs) {
  static PeerId nextPeer = 1;
  ENetEvent ev;
  int got = enet_host_service(host_, &ev, timeoutMs);
  while (got > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const PeerId id = nextPeer++;
        ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        enet_peer_timeout(ev.peer, 32, timeoutMs_ / 2, timeoutMs_);
        output_->peers[id] = ev.peer;
        core_->Connected(id);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE:
        if (ev.peer->data) core_->Receive(IdOf(ev.peer), ChannelOf(ev.channelID), {ev.packet->data, ev.packet->dataLength});
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (ev.peer->data) {
          const PeerId id = IdOf(ev.peer);
          output_->peers.erase(id);
          ev.peer->data = nullptr;
          core_->Disconnected(id);
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(host_, &ev);
  }
  core_->Tick();
  enet_host_flush(host_);
}

// ---- Client

EnetLink::EnetLink(std::string host, std::uint16_t port) : hostName_(std::move(host)), port_(port) {}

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
  ENetAddress address{};
  if (!host_ || (enet_address_set_host_ip(&address, hostName_.c_str()) != 0 &&
                 enet_address_set_host(&address, hostName_.c_str()) != 0)) {
    Reset();
    failed_ = true;
    return;
  }
  address.port = port_;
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
