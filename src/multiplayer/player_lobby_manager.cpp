/*
 * Runs the lobby scene's start and leaving, and holds the two index rules that the match scene's
 * manager shares. OnStart hides the loading display and, when the room is ready, spawns the local
 * member's avatar through the room client.
 */
#include "multiplayer/player_lobby_manager.h"

#include <algorithm>

#include "multiplayer/constant_string.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/scene_loader.h"
#include "platform/ui/slider.h"
#include "platform/world.h"

namespace brakmoor {

// Member 1 gets index 0 and member 20 index 19. From 21 on, and for 0 or a negative number, the
// result is 20, so it can index PlayerPosition without a further check.
std::size_t SpawnPointOf(std::int32_t memberNumber) {
  if (memberNumber >= 1 && memberNumber <= static_cast<std::int32_t>(kSpawnPoints) - 1)
    return static_cast<std::size_t>(memberNumber - 1);
  return kSpawnPoints - 1;
}

// With no templates at all it still returns 0, so callers must rule out an empty list first, as
// OnStart does.
std::size_t AvatarTemplateOf(const PropertyTable& local, std::size_t templates) {
  const std::int32_t index = IntProperty(local, ConstantString::PlayerSelectionKey).value_or(0);
  return index >= 0 && static_cast<std::size_t>(index) < templates ? static_cast<std::size_t>(index) : 0;
}

const CallTable* PlayerLobbyManager::calls() const {
  static const CallTable table({CallTable::Entry("LeaveRoom", &PlayerLobbyManager::LeaveRoom)});
  return &table;
}

void PlayerLobbyManager::OnStart() {
  if (LoadingScreen) LoadingScreen->SetActive(false);
  if (slider) slider->sceneObject().SetActive(false);
  RoomClient* client = device().FindSubsystem<RoomClient>();
  if (!client || !client->IsReady() || !client->InRoom() || playerTemplates.empty()) return;
  const std::size_t avatar = AvatarTemplateOf(client->LocalMemberProperties(), playerTemplates.size());
  const SceneObject* point = PlayerPosition[SpawnPointOf(client->LocalMemberNumber())].get();
  // An unassigned spawn point puts the avatar at the origin rather than skipping the spawn.
  const Vector3 at = point ? point->transform().position() : Vector3{};
  client->Spawn(playerTemplates[avatar], at, Quaternion{});
}

void PlayerLobbyManager::LeaveRoom() {
  // A second press while leaving is under way does nothing.
  if (leaving()) return;
  log().Info("LeavingRoom");
  // The manager starts no other sequence, so none is left to stop before the menu loads.
  Leave();
}

}  // namespace brakmoor
