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
  if (!owned_) return;
  const GameManager* hub = GameManager::Instance();
  if (!hub || hub->equippedWeapon.size() < 3) return;
  const auto& e = hub->equippedWeapon;
  auto hide = [this](std::size_t slot) {
    if (slot < weaponUI.Item.size())
      if (Image* b = weaponUI.Item[slot].Background.get()) b->sceneObject().SetActive(false);
  };
  if (e[1] == e[0]) hide(1);
  if (e[2] == e[0] || e[2] == e[1]) hide(2);
}

void MultiPlayerUI::OnFrame() {
  if (!owned_) return;
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  if (PlayerInRoom)
    if (RoomClient* client = device().FindSubsystem<RoomClient>(); client && client->ThisRoom())
      PlayerInRoom->text = std::to_string(hub->KillsInTheScene) + "/" + std::to_string(client->ThisRoom()->members.size());
  if (weaponUI.Item.size() > kBazookaSlot)
    if (Image* b = weaponUI.Item[kBazookaSlot].Background.get()) b->sceneObject().SetActive(hub->bazookaInitialize > 0);
}

void MultiPlayerUI::TriggerChangeWeapon(std::int32_t index) {
  SendCall(sceneObject(), "ChangeWeapon", CallTarget::AllMembersCached, {index});
}

void MultiPlayerUI::ShowControls(bool on) {
  if (playerMovement && playerMovement->joystick) playerMovement->joystick->sceneObject().SetActive(on);
  if (!playerAttack) return;
  for (const Ref<Image>* b : {&playerAttack->Crouch, &playerAttack->Sprint, &playerAttack->Knife, &playerAttack->Grenade})
    if (Image* i = b->get()) i->sceneObject().SetActive(on);
}

void MultiPlayerUI::ChangeWeapon(std::int32_t mount) {
  if (!playerAttack || !weaponManager) return;
  MultiPlayerAttack& attack = *playerAttack;
  if (mount == attack.weaponIndex || attack.IsReloading || attack.knifeThrowing || attack.grenadeThrowing) return;
  if (!started_) switchedBeforeStart_ = true;
  for (std::size_t i = 0; i < weaponUI.Item.size(); ++i) {
    const Player_WeaponUIGroup& g = weaponUI.Item[i];
    const bool chosen = static_cast<std::int32_t>(i) == mount;
    if (Image* b = g.Background.get()) b->color = chosen ? ActiveBackground : InactiveBackground;
    if (Image* f = g.Frame.get()) f->sceneObject().SetActive(chosen);
    if (Image* u = g.UIImage.get()) u->color = chosen ? ActiveImage : InactiveImage;
    if (Label* a = g.Amount.get()) a->color = chosen ? ActiveImage : InactiveImage;
  }
  if (mount < 0 || mount > kBazookaSlot) return;
  WeaponManager& wm = *weaponManager;
  SceneObject* bazooka = wm.Bazooka();
  if (mount < kBazookaSlot) {
    const WeaponManager::Slot slot = wm.SlotFields(mount);
    wm.ActivateWeapon(*slot.weapon);
    wm.weaponIndex = *slot.weapon;
    if (bazooka) bazooka->SetActive(false);
    attack.weaponIndex = mount;
    attack.TakeSlot(mount);
    if (playerMovement) playerMovement->standPosition.z = zPosition;
    ShowControls(true);
  } else {
    wm.ActivateWeapon();
    if (bazooka) bazooka->SetActive(true);
    attack.weaponIndex = kBazookaSlot;
    if (playerMovement) playerMovement->standPosition.z = kBazookaViewForward;
    ShowControls(false);
  }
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
