#pragma once
// The chat clients of one device when the chat service runs inside the process: every
// client talks to the shared core directly, and what the core tells it reaches its listener
// in a later frame's delivery step, in order. Requests asked for while connecting wait for
// the connection.

#include <functional>
#include <memory>
#include <string>

#include "platform/clients/chat_client.h"
#include "services/chat/chat_core.h"

namespace brakmoor {

class Device;

struct EmbeddedChatOptions {
  // The backend session ticket shown on connecting (read at each connection).
  std::function<std::string()> ticket;
};

class EmbeddedChatService final : public ChatService {
 public:
  EmbeddedChatService(Device& device, std::shared_ptr<chat::ChatCore> core, EmbeddedChatOptions options);
  std::unique_ptr<ChatClient> NewClient(ChatListener& listener, const Referenceable& owner) override;
  chat::ChatCore& core() { return *core_; }

 private:
  Device& device_;
  std::shared_ptr<chat::ChatCore> core_;
  EmbeddedChatOptions options_;
};

}  // namespace brakmoor
