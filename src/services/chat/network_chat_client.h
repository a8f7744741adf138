#pragma once
// The chat clients of one device when the chat service is brakmoor-server's: each client has
// its own connection (ENet over UDP, the reliable ordered channel), greets with the backend
// session ticket and is serviced in the device's delivery step, where what the server sent
// reaches its listener in order. Requests asked for while connecting wait for the connection.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clients/chat_client.h"

namespace brakmoor {

class Device;

struct NetworkChatOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7452;
  // Set: the address asked at each connection, in place of host and port.
  std::function<std::pair<std::string, std::uint16_t>()> where;
  // The backend session ticket shown on connecting (read at each connection).
  std::function<std::string()> ticket;
  // For runs whose frames are not paced by a clock: while connecting or disconnecting, the
  // delivery step waits for the server's answer (at most `answerWaitSeconds`).
  bool answerEachFrame = false;
  double answerWaitSeconds = 2;
};

class NetworkChatService final : public ChatService {
 public:
  NetworkChatService(Device& device, NetworkChatOptions options);
  std::unique_ptr<ChatClient> NewClient(ChatListener& listener, const Referenceable& owner) override;

 private:
  Device& device_;
  NetworkChatOptions options_;
};

}  // namespace brakmoor
