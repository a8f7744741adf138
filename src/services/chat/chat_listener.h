#pragma once
// The chat service as one of the server process's listeners: the chat server (chat_server.h,
// ENet/UDP on its hosts' threads), letting in only players with a session ticket of this
// server's backend, under its name.

#include <memory>
#include <string>

#include "services/chat/chat_server.h"
#include "services/net/listener.h"

namespace brakmoor::server {

class ChatListener final : public Listener {
 public:
  explicit ChatListener(std::unique_ptr<chat::ChatServer> server) : server_(std::move(server)) {}
  void Start() override { server_->Start(); }
  // Chat traffic is not a request to finish: the loops stop at once.
  void BeginStop() override { server_->Stop(); }
  bool Idle() const override { return !server_->running(); }
  std::string Describe() const override { return server_->Describe(); }
  chat::ChatServer& server() { return *server_; }

 private:
  std::unique_ptr<chat::ChatServer> server_;
};

}  // namespace brakmoor::server
