/*
 * Changes which weapon slot is in hand and keeps the bar's look in step with the equipped rifles
 * and missiles left. Derived controls are meant to ask Refused before Switch, because Switch
 * itself checks only the range of the slot. Switch updates the weapon manager and the attack
 * together, so the visible model, the stats in hand and the active slot agree. Painting is a
 * separate step that changes only colours and frames.
 */
#include "combat/weapons/slot_bar.h"

#include "combat/weapons/consumable_table.h"
#include "combat/weapons/slot_attack.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {

bool SlotBar::Refused(SlotAttack& attack, std::int32_t mount) {
  return mount == attack.weaponIndex || attack.Reloading() || attack.knifeThrowing || attack.grenadeThrowing;
}

void SlotBar::Paint(std::int32_t mount) {
  for (std::size_t i = 0; i < weaponUI.Item.size(); ++i) {
    const Player_WeaponUIGroup& g = weaponUI.Item[i];
    // A mount such as -1 matches no entry, which leaves the whole bar inactive.
    const bool chosen = static_cast<std::int32_t>(i) == mount;
    if (Image* b = g.Background.get()) b->color = chosen ? ActiveBackground : InactiveBackground;
    if (Image* f = g.Frame.get()) f->sceneObject().SetActive(chosen);
    if (Image* u = g.UIImage.get()) u->color = chosen ? ActiveImage : InactiveImage;
    if (Label* a = g.Amount.get()) a->color = chosen ? ActiveImage : InactiveImage;
  }
}

void SlotBar::Switch(std::int32_t mount, SlotAttack& attack, WeaponManager& wm, float* standForward,
                     Joystick* stick) {
  if (mount < 0 || mount > kBazookaSlot) return;
  const bool rifle = mount < kBazookaSlot;
  SceneObject* bazooka = wm.Bazooka();
  if (rifle) {
    const WeaponManager::Slot slot = wm.SlotFields(mount);
    wm.ActivateWeapon(*slot.weapon);
    // Kept in step with the visible model, since RifleFire looks up its sound by this index.
    wm.weaponIndex = *slot.weapon;
    attack.TakeSlot(mount);
  } else {
    // Hides every rifle. The manager's weaponIndex keeps the last rifle, and the damage and fire
    // rate in hand also stay as they were.
    wm.ActivateWeapon();
  }
  if (bazooka) bazooka->SetActive(!rifle);
  attack.weaponIndex = mount;
  if (standForward) *standForward = rifle ? zPosition : kBazookaViewForward;
  // The player cannot walk or throw with the bazooka.
  if (stick) stick->sceneObject().SetActive(rifle);
  // The Bullet button is left out because it fires the bazooka as well.
  for (const Ref<Image>* b : {&attack.Crouch, &attack.Sprint, &attack.Knife, &attack.Grenade})
    if (Image* i = b->get()) i->sceneObject().SetActive(rifle);
}

void SlotBar::HideRepeatedRifles() {
  const GameManager* hub = GameManager::Instance();
  // The comparisons below read three entries, so a shorter list hides nothing.
  if (!hub || hub->equippedWeapon.size() < 3) return;
  const auto& e = hub->equippedWeapon;
  auto hide = [this](std::size_t slot) {
    if (slot < weaponUI.Item.size())
      if (Image* b = weaponUI.Item[slot].Background.get()) b->sceneObject().SetActive(false);
  };
  // Rifles 4, 4, 7 hide entry 1, and 4, 7, 4 hide entry 2. Nothing here shows an entry again.
  if (e[1] == e[0]) hide(1);
  if (e[2] == e[0] || e[2] == e[1]) hide(2);
}

void SlotBar::ShowRiflePictures() {
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  const auto& e = hub->equippedWeapon;
  // Stops at the shortest of the three rifle slots, the equipped list and the bar, so a partly
  // filled list is fine.
  for (std::size_t slot = 0; slot < 3 && slot < e.size() && slot < weaponUI.Item.size(); ++slot)
    if (Image* u = weaponUI.Item[slot].UIImage.get())
      if (const RifleRow* rifle = RifleRowOf(e[slot])) u->sprite = std::string(rifle->name);
}

void SlotBar::ShowBazookaSlot() {
  const GameManager* hub = GameManager::Instance();
  if (weaponUI.Item.size() > kBazookaSlot && hub)
    if (Image* b = weaponUI.Item[kBazookaSlot].Background.get()) b->sceneObject().SetActive(hub->bazookaInitialize > 0);
}

}  // namespace brakmoor
