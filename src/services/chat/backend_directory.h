#pragma once
// The chat service's directory over the game backend core: a ticket's player and display
// name, and that player's friend list.

#include <memory>

#include "services/backend/backend_core.h"
#include "services/chat/chat_core.h"

namespace brakmoor::chat {

class BackendDirectory final : public Directory {
 public:
  explicit BackendDirectory(std::shared_ptr<backend::Backend> backend) : backend_(std::move(backend)) {}
  std::optional<Identity> WhoIs(const std::string& ticket) override;
  std::optional<std::vector<std::string>> FriendNames(const std::string& ticket) override;

 private:
  std::shared_ptr<backend::Backend> backend_;
};

// The chat core of a backend, shared by every embedded chat client of the process that
// uses that backend (made on first use, gone with its last user).
std::shared_ptr<ChatCore> SharedChatCore(const std::shared_ptr<backend::Backend>& backend);

}  // namespace brakmoor::chat
