/*
 * Answers the chat core's questions about a ticket from the game backend, turning a failed call
 * into no answer, and keeps one core per backend in a process-wide map of weak pointers keyed by
 * the backend's address.
 */
#include "services/chat/backend_directory.h"

#include <map>
#include <mutex>

namespace brakmoor::chat {

std::optional<Directory::Identity> BackendDirectory::WhoIs(const std::string& ticket) {
  auto who = backend_->WhoIs(ticket);
  if (!who.ok()) return std::nullopt;
  return Identity{who.value().playerId, who.value().displayName};
}

std::optional<std::vector<std::string>> BackendDirectory::FriendNames(const std::string& ticket) {
  auto list = backend_->ReadFriendList(ticket, FriendListRequest{});
  if (!list.ok()) return std::nullopt;
  std::vector<std::string> names;
  for (const FriendInfo& f : list.value().friends)
    if (!f.titleDisplayName.empty()) names.push_back(f.titleDisplayName);
  return names;
}

namespace {

// A core with the directory it reads.
struct CoreOfBackend {
  // The core keeps a reference to the directory, so directory is declared first: built before the
  // core and destroyed after it.
  explicit CoreOfBackend(std::shared_ptr<backend::Backend> b) : directory(std::move(b)), core(directory) {}
  BackendDirectory directory;
  ChatCore core;
};

}  // namespace

std::shared_ptr<ChatCore> SharedChatCore(const std::shared_ptr<backend::Backend>& backend) {
  static std::mutex mutex;
  static std::map<const backend::Backend*, std::weak_ptr<CoreOfBackend>> cores;
  std::lock_guard lock(mutex);
  std::erase_if(cores, [](const auto& entry) { return entry.second.expired(); });
  auto& slot = cores[backend.get()];
  auto owner = slot.lock();
  if (!owner) {
    owner = std::make_shared<CoreOfBackend>(backend);
    slot = owner;
  }
  // Points at the core but shares ownership of the whole CoreOfBackend, so the directory stays
  // alive with it.
  return std::shared_ptr<ChatCore>(owner, &owner->core);
}

}  // namespace brakmoor::chat
