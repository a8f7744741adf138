#pragma once
// The room service as a server process hosts it: the room core behind ENet, one host and
// thread per 4,095 peers of `limits.maxPeers`, serving until stopped. With a backend, a client
// is let in only with a session ticket of that backend (checked off the hosts' threads), and is
// known by the backend's player and display name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "services/rooms/enet_transport.h"

namespace brakmoor::backend {
class Backend;
}

namespace brakmoor::rooms {

struct RoomServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 7451;
  RoomLimits limits;
  std::string appVersion;                     // when set, only clients of this version
  std::shared_ptr<backend::Backend> backend;  // when set, tickets are checked against it
  RefusalLog refused;                         // where refused peers are counted
  std::uint32_t pollMs = 2;                   // the longest the loop waits for traffic
  DisconnectionLog disconnections;            // told of every member the server puts out (on its threads)
};

class RoomServer {
 public:
  // None (and why) when the address cannot be bound.
  static std::unique_ptr<RoomServer> Open(RoomServerOptions options, std::string* error);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  void Start();
  // Ends the loops and waits for them; the peers' connections are dropped.
  void Stop();
  bool running() const { return server_->running(); }
  std::uint16_t port() const { return server_->port(); }
  std::size_t hostCount() const { return server_->hostCount(); }
  RoomDirectory::Load load() const { return server_->load(); }  // safe while it runs
  std::string Describe() const;  // "rooms UDP on 127.0.0.1:7451"

 private:
  RoomServer() = default;
  RoomServerOptions options_;
  std::unique_ptr<EnetRoomServer> server_;
};

// "ADDR:PORT", "[v6]:PORT" or "ADDR" (the port then stays as it is); false and why otherwise.
bool ParseListenAddress(std::string_view text, std::string* address, std::uint16_t* port, std::string* error);

}  // namespace brakmoor::rooms
