#pragma once
// The pre-match lobby scene's manager: spawns the member's own lobby avatar at its spawn
// point, holds the countdown label every avatar writes, and takes the member back to the
// menu when it leaves or loses its connection.

#include <array>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "multiplayer/room_scene_manager.h"
#include "platform/clients/room_client.h"

namespace brakmoor {

class Button;
class SceneObject;
class Label;
class Slider;

// Where a member stands when a lobby or match scene starts: spawn point (member number - 1)
// for members 1 to 20, the last point for every later member.
inline constexpr std::size_t kSpawnPoints = 21;
std::size_t SpawnPointOf(std::int32_t memberNumber);
// The avatar template index of the local member: its "Player" value, 0 when it has none or
// when the value names no template.
std::size_t AvatarTemplateOf(const PropertyTable& local, std::size_t templates);

class PlayerLobbyManager : public RoomSceneManager<PlayerLobbyManager> {
 public:
  std::vector<std::string> playerTemplates;  // by character index
  std::array<Ref<SceneObject>, kSpawnPoints> PlayerPosition;
  Ref<Button> LeaveLobby;
  Ref<Label> CountDownText;

  void LeaveRoom();
  const CallTable* calls() const override;

 protected:
  void OnStart() override;
};

}  // namespace brakmoor
