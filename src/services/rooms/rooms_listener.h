#pragma once
// The room service as one of the server process's listeners: the room server (room_server.h,
// rooms over ENet/UDP on its hosts' threads), letting in only players with a session ticket of
// this server's backend.

#include <memory>
#include <string>

#include "services/net/listener.h"
#include "services/rooms/room_server.h"

namespace brakmoor::server {

class RoomsListener final : public Listener {
 public:
  explicit RoomsListener(std::unique_ptr<rooms::RoomServer> server) : server_(std::move(server)) {}
  void Start() override { server_->Start(); }
  // The room loop stops at once: a room's traffic is not a request to finish.
  void BeginStop() override { server_->Stop(); }
  bool Idle() const override { return !server_->running(); }
  std::string Describe() const override { return server_->Describe(); }
  rooms::RoomServer& server() { return *server_; }

 private:
  std::unique_ptr<rooms::RoomServer> server_;
};

}  // namespace brakmoor::server
