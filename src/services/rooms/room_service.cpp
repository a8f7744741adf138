/*
 * Keeps the set of connected peers and the set of those in the lobby, both guarded by one mutex. A
 * peer must connect before it can join the lobby, and disconnecting removes it from both sets. The
 * room list it returns is always empty.
 */
#include "services/rooms/room_service.h"

namespace brakmoor::rooms {

PeerId RoomService::Connect(const ConnectionSettings& settings) {
  // 0 tells the caller that no peer was registered.
  if (settings.gameVersion.empty()) return 0;
  std::lock_guard lock(mutex_);
  const PeerId id = nextPeer_++;
  peers_.insert(id);
  return id;
}

void RoomService::Disconnect(PeerId peer) {
  std::lock_guard lock(mutex_);
  peers_.erase(peer);
  lobby_.erase(peer);
}

bool RoomService::Connected(PeerId peer) const {
  std::lock_guard lock(mutex_);
  return peers_.contains(peer);
}

bool RoomService::JoinLobby(PeerId peer) {
  std::lock_guard lock(mutex_);
  if (!peers_.contains(peer)) return false;
  lobby_.insert(peer);
  return true;
}

void RoomService::LeaveLobby(PeerId peer) {
  std::lock_guard lock(mutex_);
  lobby_.erase(peer);
}

bool RoomService::InLobby(PeerId peer) const {
  std::lock_guard lock(mutex_);
  return lobby_.contains(peer);
}

std::vector<ListedRoom> RoomService::LobbyRooms() const { return {}; }

std::size_t RoomService::peerCount() const {
  std::lock_guard lock(mutex_);
  return peers_.size();
}

std::shared_ptr<RoomService> SharedRoomService() {
  static std::mutex mutex;
  // Weak, so the callers alone keep the service alive: once the last one lets go, the next call
  // makes a new service with no peers. The lock keeps two simultaneous first calls from making one
  // each.
  static std::weak_ptr<RoomService> shared;
  std::lock_guard lock(mutex);
  auto s = shared.lock();
  if (!s) {
    s = std::make_shared<RoomService>();
    shared = s;
  }
  return s;
}

}  // namespace brakmoor::rooms
