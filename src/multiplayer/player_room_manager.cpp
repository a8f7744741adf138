#include "multiplayer/player_room_manager.h"

#include <algorithm>

#include "multiplayer/constant_string.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* PlayerRoomManager::calls() const {
  static const CallTable table({CallTable::Entry("LeaveRoom", &PlayerRoomManager::LeaveRoom),
                                 CallTable::Entry("HideStatus", &PlayerRoomManager::HideStatus)});
  return &table;
}

void PlayerRoomManager::ShowStatus(std::string text, float seconds) {
  if (!PlayerStatusText) return;
  PlayerStatusText->sceneObject().SetActive(true);
  PlayerStatusText->text = std::move(text);
  CancelCallLater("HideStatus");
  CallLater("HideStatus", seconds);
}

void PlayerRoomManager::HideStatus() {
  if (PlayerStatusText) PlayerStatusText->sceneObject().SetActive(false);
}

void PlayerRoomManager::OnStart() {
  RoomClient* client = device().FindSubsystem<RoomClient>();
  if (!client || !client->InRoom()) return;
  if (client->IsHost()) {
    client->SetRoomOpen(false);
    client->SetRoomListed(false);
  }
  // A room holds far fewer members than a byte counts; the count is kept whole all the same.
  const std::size_t members = client->ThisRoom()->members.size();
  TotalPlayer = RankingPlayer = static_cast<std::uint8_t>(std::min<std::size_t>(members, 255));
  client->SendRoomEvent(static_cast<std::uint8_t>(RaiseEventsCode::whoFinishedEventCode), {RankingPlayer},
                        EventAudience::AllMembers, EventKeeping::KeptInRoomCache, false);
  if (!client->IsReady() || playerTemplates.empty()) return;
  const PropertyTable& mine = client->LocalMemberProperties();
  const GameManager* hub = GameManager::Instance();
  const auto player = IntProperty(mine, ConstantString::PlayerSelectionKey);
  log().Info("Player: " + (player ? std::to_string(*player) : std::string()) +
             "GM: " + std::to_string(hub ? hub->equippedAvatar : 0));
  if (auto team = StringProperty(mine, ConstantString::TeamKey)) log().Info("Team: " + *team);
  const std::size_t avatar = AvatarTemplateOf(mine, playerTemplates.size());
  const SceneObject* point = PlayerPosition[SpawnPointOf(client->LocalMemberNumber())].get();
  SceneObject* own = client->Spawn(playerTemplates[avatar], point ? point->transform().position() : Vector3{}, Quaternion{});
  // Spawned unrotated, as every member's copy is; the owner then faces the way its spawn point
  // does (toward the middle of the yard), and its stream turns the other copies.
  if (own && point) own->transform().SetRotation(point->transform().rotation());
}

// The manager outlives the member's avatar (which goes with the room), so the wait for the
// room to be left runs here.
void PlayerRoomManager::LeaveRoom() { Leave(); }
void PlayerRoomManager::LeaveRoomForResults() { Leave("PlayerGameplayCollection"); }

}  // namespace brakmoor
