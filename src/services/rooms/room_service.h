#pragma once
// The room service's own logic, shared by every client of the process that uses it: who is
// connected and who is in the lobby. Rooms, members and their traffic join it with the
// multiplayer work; the clients' interface (platform/room_client.h) already has their shape.
// Safe to use from several threads (devices may run on their own).

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/room_client.h"

namespace brakmoor::rooms {

// What a client connects with: the application settings kept with the game.
struct ConnectionSettings {
  std::string gameVersion;
  std::string region = "local";
};

using PeerId = std::uint64_t;

class RoomService {
 public:
  // A new peer, or 0 when the settings are refused (no application version).
  PeerId Connect(const ConnectionSettings& settings);
  void Disconnect(PeerId peer);
  bool Connected(PeerId peer) const;

  bool JoinLobby(PeerId peer);
  void LeaveLobby(PeerId peer);
  bool InLobby(PeerId peer) const;
  // The rooms the lobby lists (none until rooms are built).
  std::vector<ListedRoom> LobbyRooms() const;

  std::size_t peerCount() const;

 private:
  mutable std::mutex mutex_;
  PeerId nextPeer_ = 1;
  std::set<PeerId> peers_;
  std::set<PeerId> lobby_;
};

// The process's one room service (every embedded client shares it).
std::shared_ptr<RoomService> SharedRoomService();

}  // namespace brakmoor::rooms
