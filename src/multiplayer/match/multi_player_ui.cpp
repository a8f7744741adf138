#include "multiplayer/match/multi_player_ui.h"

#include <string>

#include "combat/weapons/consumable_table.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_attack.h"
#include "multiplayer/match/multi_player_camera_script.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_weapon_manager.h"
#include "multiplayer/match/room_members.h"
#include "multiplayer/player_room_manager.h"
#include "multiplayer/team_rules.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* MultiPlayerUI::calls() const {
  using U = MultiPlayerUI;
  // Built on the first call and shared by all instances. The entry names are the strings remote
  // calls use, so "ChangeWeapon" here must stay equal to the text sent by TriggerChangeWeapon.
  static const CallTable table({
      CallTable::Entry("TriggerChangeWeapon", &U::TriggerChangeWeapon),
      CallTable::Entry("ChangeWeapon", &U::ChangeWeapon),
      CallTable::Entry("Pause", &U::Pause),
      CallTable::Entry("Resume", &U::Resume),
      CallTable::Entry("LeaveRoom", &U::LeaveRoom),
      CallTable::Entry("Disconnected", &U::Disconnected),
  });
  return &table;
}

void MultiPlayerUI::OnCreate() {
  SceneObject& self = sceneObject();
  playerMovement = Ref<MultiPlayerMovement>(self.FindComponent<MultiPlayerMovement>());
  playerAttack = Ref<MultiPlayerAttack>(self.FindComponent<MultiPlayerAttack>());
  weaponManager = Ref<MultiPlayerWeaponManager>(self.FindComponentBelow<MultiPlayerWeaponManager>(true));
  playerAnimation = Ref<MultiPlayerAnimation>(self.FindComponentBelow<MultiPlayerAnimation>(true));
}

void MultiPlayerUI::OnStart() {
  // A switch that reached this copy before its first frame (a device whose match scene stood
  // after the owner's buffered calls were sent) is the weapon now in hand.
  if (playerAttack && !switchedBeforeStart_) playerAttack->weaponIndex = 0;
  started_ = true;
  if (playerMovement) zPosition = playerMovement->standPosition.z;
  owned_ = OwnedHere(sceneObject());
  bool label = false;
  if (RoomClient* client = device().FindSubsystem<RoomClient>(); client && client->ThisRoom()) {
    const std::int32_t owner = OwnerOf(sceneObject());
    label = ShowsTeamLabel({client->ThisRoom()->properties, MemberProperties(owner), client->LocalMemberProperties(),
                            owned_, AvatarScene::Match});
    if (PlayerTeamText) PlayerTeamText->text = MemberName(owner);
  }
  if (PlayerTeamText) PlayerTeamText->sceneObject().SetActive(label);
  if (Knob) Knob->sceneObject().SetActive(label);
  if (owned_) HideRepeatedRifles();
}

void MultiPlayerUI::OnFrame() {
  if (!owned_) return;
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  if (PlayerInRoom)
    if (RoomClient* client = device().FindSubsystem<RoomClient>(); client && client->ThisRoom())
      PlayerInRoom->text = std::to_string(hub->KillsInTheScene) + "/" + std::to_string(client->ThisRoom()->members.size());
  ShowBazookaSlot();
}

// The reload and the throws run on the owner's device only, so the owner refuses a switch for
// every copy: one that reached the others would show there a weapon the owner does not hold.
void MultiPlayerUI::TriggerChangeWeapon(std::int32_t index) {
  if (playerAttack && Refused(*playerAttack, index)) return;
  SendCall(sceneObject(), "ChangeWeapon", CallTarget::AllMembersCached, {index});
}

// A slot number outside 0 to 3 only paints every entry inactive.
void MultiPlayerUI::ChangeWeapon(std::int32_t mount) {
  if (!playerAttack || !weaponManager || Refused(*playerAttack, mount)) return;
  if (!started_) switchedBeforeStart_ = true;
  Paint(mount);
  MultiPlayerMovement* movement = playerMovement.get();
  Switch(mount, *playerAttack, *weaponManager, movement ? &movement->standPosition.z : nullptr,
         movement ? movement->joystick.get() : nullptr);
}

void MultiPlayerUI::Pause() {
  if (PauseScreen) PauseScreen->SetActive(true);
}
void MultiPlayerUI::Resume() {
  if (PauseScreen) PauseScreen->SetActive(false);
}

void MultiPlayerUI::LeaveRoom() {
  if (PlayerRoomManager* manager = PlayerRoomManager::Instance()) manager->LeaveRoom();
}

}  // namespace brakmoor
