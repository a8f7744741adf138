#include "combat/weapons/player_ui.h"

#include "combat/player/player_animation.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/consumable_table.h"
#include "combat/weapons/player_attack.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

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
  if (playerMovement) zPosition = playerMovement->stand.z;
  if (playerAttack) playerAttack->weaponIndex = 0;
  const GameManager* hub = GameManager::Instance();
  if (!hub || hub->equippedWeapon.size() < 3) return;
  const auto& e = hub->equippedWeapon;
  // Each rifle slot shows the picture of its own rifle.
  for (std::size_t slot = 0; slot < 3 && slot < weaponUI.Item.size(); ++slot)
    if (Image* u = weaponUI.Item[slot].UIImage.get())
      if (const RifleRow* rifle = RifleRowOf(e[slot])) u->sprite = std::string(rifle->name);
  auto hide = [this](std::size_t slot) {
    if (slot < weaponUI.Item.size())
      if (Image* b = weaponUI.Item[slot].Background.get()) b->sceneObject().SetActive(false);
  };
  if (e[1] == e[0]) hide(1);
  if (e[2] == e[0] || e[2] == e[1]) hide(2);
}

void PlayerUI::OnFrame() {
  const GameManager* hub = GameManager::Instance();
  if (weaponUI.Item.size() > kBazookaSlot && hub)
    if (Image* b = weaponUI.Item[kBazookaSlot].Background.get()) b->sceneObject().SetActive(hub->bazookaInitialize > 0);
}

void PlayerUI::ShowControls(bool on) {
  if (playerMovement && playerMovement->joystick) playerMovement->joystick->sceneObject().SetActive(on);
  if (!playerAttack) return;
  for (const Ref<Image>* b :
       {&playerAttack->Crouch, &playerAttack->Sprint, &playerAttack->Knife, &playerAttack->Grenade})
    if (Image* i = b->get()) i->sceneObject().SetActive(on);
}

void PlayerUI::ChangeWeapon(std::int32_t mount) {
  if (!playerAttack || !weaponManager || mount < 0 || mount > kBazookaSlot) return;
  PlayerAttack& attack = *playerAttack;
  if (mount == attack.weaponIndex || attack.isReloading || attack.knifeThrowing || attack.grenadeThrowing) return;

  for (std::size_t i = 0; i < weaponUI.Item.size(); ++i) {
    const Player_WeaponUIGroup& g = weaponUI.Item[i];
    const bool chosen = static_cast<std::int32_t>(i) == mount;
    if (Image* b = g.Background.get()) b->color = chosen ? ActiveBackground : InactiveBackground;
    if (Image* f = g.Frame.get()) f->sceneObject().SetActive(chosen);
    if (Image* u = g.UIImage.get()) u->color = chosen ? ActiveImage : InactiveImage;
    if (Label* a = g.Amount.get()) a->color = chosen ? ActiveImage : InactiveImage;
  }

  WeaponManager& wm = *weaponManager;
  SceneObject* bazooka = wm.Bazooka();
  if (mount < kBazookaSlot) {
    const WeaponManager::Slot slot = wm.SlotFields(mount);
    wm.ActivateWeapon(*slot.weapon);
    wm.weaponIndex = *slot.weapon;
    if (bazooka) bazooka->SetActive(false);
    attack.weaponIndex = mount;
    attack.damage = *slot.damage;
    attack.fireRate = *slot.fireRate;
    ShowControls(true);
    if (playerMovement) playerMovement->stand.z = zPosition;
  } else {
    wm.ActivateWeapon();
    if (bazooka) bazooka->SetActive(true);
    attack.weaponIndex = kBazookaSlot;
    ShowControls(false);
    if (playerMovement) playerMovement->stand.z = kBazookaViewForward;
  }
}

}  // namespace brakmoor
