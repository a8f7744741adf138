/*
 * Connects the weapon slot buttons to the player's attack, weapons and movement. A press is
 * checked, then painted on the bar, then carried out by the shared slot bar, while the bazooka
 * slot is refreshed every frame.
 */
#include "combat/weapons/player_ui.h"

#include "combat/player/player_animation.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/consumable_table.h"
#include "combat/weapons/player_attack.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/scene_object.h"
#include "platform/ui/joystick.h"

namespace brakmoor {

const CallTable* PlayerUI::calls() const {
  static const CallTable table({CallTable::Entry("ChangeWeapon", &PlayerUI::ChangeWeapon)});
  return &table;
}

void PlayerUI::OnCreate() {
  SceneObject& self = sceneObject();
  playerAttack = Ref<PlayerAttack>(self.FindComponent<PlayerAttack>());
  weaponManager = Ref<WeaponManager>(self.FindComponentBelow<WeaponManager>(true));
  playerMovement = Ref<PlayerMovement>(self.FindComponent<PlayerMovement>());
  playerAnimation = Ref<PlayerAnimation>(self.FindComponent<PlayerAnimation>());
}

void PlayerUI::OnStart() {
  // Keeps the standing z offset as it is at the start.
  if (playerMovement) zPosition = playerMovement->stand.z;
  if (playerAttack) playerAttack->weaponIndex = 0;
  HideRepeatedRifles();
  ShowRiflePictures();
}

void PlayerUI::OnFrame() { ShowBazookaSlot(); }

void PlayerUI::ChangeWeapon(std::int32_t mount) {
  // Valid mounts are 0 to 3: three rifles, then the bazooka.
  if (!playerAttack || !weaponManager || mount < 0 || mount > kBazookaSlot) return;
  // Must come before Paint, or a refused press would still change the bar.
  if (Refused(*playerAttack, mount)) return;
  Paint(mount);
  PlayerMovement* movement = playerMovement.get();
  // Movement is optional, unlike the attack and weapons: without it both pointers are null.
  Switch(mount, *playerAttack, *weaponManager, movement ? &movement->stand.z : nullptr,
         movement ? movement->joystick.get() : nullptr);
}

}  // namespace brakmoor
