#pragma once
// The match scene's manager: on the room host it closes and hides the room; on every device
// it notes the members the match starts with, announces that count (room event 0), spawns
// the member's own match avatar at its spawn point, and takes the member back to the menu
// when it leaves or loses its connection.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "multiplayer/player_lobby_manager.h"

namespace brakmoor {

class Camera;
class Label;

// The one room event of the match: who finished, with the ranking count as its one byte.
enum class RaiseEventsCode : std::uint8_t { whoFinishedEventCode = 0 };

class PlayerRoomManager : public RoomSceneManager<PlayerRoomManager> {
 public:
  std::vector<std::string> playerTemplates;  // by character index
  std::array<Ref<SceneObject>, kSpawnPoints> PlayerPosition;
  Ref<Camera> MiniMapCamera, MaxMapCamera;
  std::uint8_t TotalPlayer = 0;
  std::uint8_t RankingPlayer = 0;
  // The match's kill notice: one line at the top of the screen, which every avatar's health
  // takes as its own. Shown here for its time, so it stays when the avatar it came from leaves.
  Ref<Label> PlayerStatusText;

  void LeaveRoom();
  void ShowStatus(std::string text, float seconds);
  void HideStatus();
  // Leaves the room after the member's match has ended and shows the results scene.
  void LeaveRoomForResults();
  const CallTable* calls() const override;

 protected:
  void OnStart() override;
};

}  // namespace brakmoor
