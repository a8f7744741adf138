#pragma once
// The room service over UDP with ENet: the server end (the ENet hosts of one port, one host
// per 4,095 peers, each with a room core of its own under its own lock) and the client end
// (a RoomLink). The wire channels map
// onto ENet channels of the same number: reliable ordered for calls, properties and room
// events, unreliable sequenced for view streams, unsequenced for the rest.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "services/net/enet_hosts.h"
#include "services/net/enet_patience.h"
#include "services/rooms/room_core.h"
#include "services/rooms/room_link.h"

typedef struct _ENetPeer ENetPeer;

namespace brakmoor::rooms {

using net::StartEnet;

struct EnetServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 7451;  // 0: any free port
  // Peers the server takes: one ENet host (and thread) per `peersPerHost` of them.
  std::size_t maxPeers = net::kPeersPerEnetHost;
  std::size_t peersPerHost = net::kPeersPerEnetHost;
  RoomCoreOptions core;         // its clock, when empty, is the process's steady clock
  // Who a greeting's ticket belongs to, asked on a thread of the server's own so that a slow
  // answer holds up only the peers greeting; none: every peer is taken on its word.
  Authenticator authenticate;
  // A peer that stops answering is dropped after this long (ENet's timeout).
  std::uint32_t timeoutMs = net::kSilentPeerTimeoutMs;
};

class EnetRoomServer {
 public:
  // None, and why in `error`, when the address cannot be bound.
  static std::unique_ptr<EnetRoomServer> Open(EnetServerOptions options, std::string* error);
  ~EnetRoomServer();
  EnetRoomServer(const EnetRoomServer&) = delete;
  EnetRoomServer& operator=(const EnetRoomServer&) = delete;

  std::uint16_t port() const { return hosts_->port(); }
  std::size_t hostCount() const { return hosts_->hostCount(); }
  // Waits up to `timeoutMs` for traffic on the first host, handles everything that came,
  // ticks the core. For a server of one host serviced by the caller's thread.
  void Service(std::uint32_t timeoutMs) { hosts_->Service(0, timeoutMs); }
  // Services the hosts on threads of their own until Stop: one per host, but no more than the
  // cores the process may run on.
  void Start(std::uint32_t pollMs) { hosts_->Start(pollMs); }
  void Stop() { hosts_->Stop(); }
  bool running() const { return hosts_->running(); }
  // The cores' counts added up: not while the hosts run on their threads.
  RoomCoreStats stats() const;
  // Rooms and members over every core, also while the hosts run.
  RoomDirectory::Load load() const { return directory_->load(); }
  net::EnetHosts& hosts() { return *hosts_; }

 private:
  struct Output;
  struct Shard;
  struct Checks;
  EnetRoomServer() = default;
  std::unique_ptr<Output> output_;
  std::unique_ptr<RoomDirectory> directory_;
  std::vector<std::unique_ptr<Shard>> shards_;
  std::unique_ptr<Checks> checks_;
  std::unique_ptr<net::EnetHosts> hosts_;
};

struct EnetAddress {
  std::string host;
  std::uint16_t port = 0;
};

class EnetLink final : public RoomLink {
 public:
  EnetLink(std::string host, std::uint16_t port);
  // The server's address is asked of `where` at each Open, so a link follows a server that
  // said where its service is after the link was made.
  explicit EnetLink(std::function<EnetAddress()> where);
  ~EnetLink() override;
  void Open() override;
  void Send(wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void Close() override;
  void Poll(std::vector<LinkEvent>& out, std::uint32_t waitMs = 0) override;

 private:
  void Reset();
  std::function<EnetAddress()> where_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool open_ = false;
  bool closing_ = false;
  bool failed_ = false;
};

}  // namespace brakmoor::rooms
