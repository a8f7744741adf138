#pragma once
// The room service over UDP with ENet: the server end (a room core behind one ENet host) and
// the client end (a RoomLink). The wire channels map onto ENet channels of the same number:
// reliable ordered for calls, properties and room events, unreliable sequenced for view
// streams, unsequenced for the rest.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "services/rooms/room_core.h"
#include "services/rooms/room_link.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace brakmoor::rooms {

// Starts ENet for the process (once; safe to call again). False when it cannot.
bool StartEnet();

struct EnetServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 7451;  // 0: any free port
  std::size_t maxPeers = 4095;  // one ENet host takes at most 4,095
  RoomCoreOptions core;         // its clock, when empty, is the process's steady clock
  // A peer that stops answering is dropped after this long (ENet's timeout).
  std::uint32_t timeoutMs = 10000;
};

class EnetRoomServer {
 public:
  // None, and why in `error`, when the address cannot be bound.
  static std::unique_ptr<EnetRoomServer> Open(EnetServerOptions options, std::string* error);
  ~EnetRoomServer();
  EnetRoomServer(const EnetRoomServer&) = delete;
  EnetRoomServer& operator=(const EnetRoomServer&) = delete;

  std::uint16_t port() const;
  // Waits up to `timeoutMs` for traffic, handles everything that came, ticks the core.
  void Service(std::uint32_t timeoutMs);
  RoomCore& core() { return *core_; }

 private:
  struct Output;
  EnetRoomServer() = default;
  ENetHost* host_ = nullptr;
  std::unique_ptr<Output> output_;
  std::unique_ptr<RoomCore> core_;
  std::uint32_t timeoutMs_ = 10000;
};

class EnetLink final : public RoomLink {
 public:
  EnetLink(std::string host, std::uint16_t port);
  ~EnetLink() override;
  void Open() override;
  void Send(wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void Close() override;
  void Poll(std::vector<LinkEvent>& out, std::uint32_t waitMs = 0) override;

 private:
  void Reset();
  std::string hostName_;
  std::uint16_t port_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool open_ = false;
  bool closing_ = false;
  bool failed_ = false;
};

}  // namespace brakmoor::rooms
