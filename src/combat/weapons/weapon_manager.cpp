/*
 * Loads the equipped rifles into three slots and decides which rifle model is visible. FillSlots
 * reads the equipped indices from the state hub, shows each model in turn and copies its stats and
 * muzzle into the slot's fields. The attack and the slot bar then reach those fields through
 * SlotFields without caring which slot they handle. InitializeWeapon also resets the carried
 * consumables, which FillSlots alone does not do.
 */
#include "combat/weapons/weapon_manager.h"

#include "combat/weapons/consumable_table.h"
#include "combat/weapons/rifle_state.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {

SceneObject* WeaponManager::Rifle(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= weapons.size()) return nullptr;
  return weapons[static_cast<std::size_t>(index)].get();
}

SceneObject* WeaponManager::Bazooka() const {
  return consumables.size() > kBazookaSlot ? consumables[kBazookaSlot].get() : nullptr;
}

// The pointers lead into this object, so writing through them changes the slot, and they must not
// outlive the manager. Any slot other than 1 or 2 gives the first.
WeaponManager::Slot WeaponManager::SlotFields(int slot) {
  switch (slot) {
    case 1:
      return {&secondWeapon, &secondWeaponDamage, &secondWeaponFireRate, &secondWeaponClipSize, &secondWeaponPosition};
    case 2:
      return {&thirdWeapon, &thirdWeaponDamage, &thirdWeaponFireRate, &thirdWeaponClipSize, &thirdWeaponPosition};
    default:
      return {&firstWeapon, &firstWeaponDamage, &firstWeaponFireRate, &firstWeaponClipSize, &firstWeaponPosition};
  }
}

void WeaponManager::InitializeWeapon() {
  FillSlots();
  SetConsumable();
}

void WeaponManager::FillSlots() {
  const GameManager* hub = GameManager::Instance();
  auto equipped = [hub](std::size_t slot) {
    // A missing hub or a short list gives 0, which is itself a valid rifle index, so the slot
    // falls back to the first model.
    return hub && slot < hub->equippedWeapon.size() ? hub->equippedWeapon[slot] : 0;
  };
  weaponIndex = firstWeapon = equipped(0);
  secondWeapon = equipped(1);
  thirdWeapon = equipped(2);
  // Each model is shown before its stats are read, so its stat component has copied them.
  ActivateWeapon(secondWeapon);
  SetSecondWeaponState(secondWeapon);
  ActivateWeapon(thirdWeapon);
  SetThirdWeaponState(thirdWeapon);
  // The first slot comes last so that its model is the one left visible, matching weaponIndex.
  ActivateWeapon(firstWeapon);
  SetFirstWeaponState(firstWeapon);
}

void WeaponManager::ActivateWeapon(std::int32_t index) {
  // At most one model stays active; an index outside the list, such as -1, hides them all.
  for (std::size_t i = 0; i < weapons.size(); ++i)
    if (SceneObject* w = weapons[i].get()) w->SetActive(static_cast<std::int32_t>(i) == index);
}

void WeaponManager::ActivateWeapon() { ActivateWeapon(-1); }

void WeaponManager::SetWeaponState(int slot, std::int32_t index) {
  SceneObject* model = RifleRowOf(index) ? Rifle(index) : nullptr;
  // For an unknown rifle or a missing model the slot keeps its earlier stats and muzzle.
  if (!model) return;
  const Slot s = SlotFields(slot);
  if (const auto* stats = model->FindComponent<RifleState>()) {
    *s.damage = stats->damage;
    *s.fireRate = stats->fireRate;
    *s.clipSize = stats->clipSize;
  }
  // Without a StartPosition child the model itself serves as the muzzle, so shots still have a
  // place to leave from.
  Transform* muzzle = model->transform().Find("StartPosition");
  *s.position = muzzle ? Ref<SceneObject>(muzzle->sceneObject()) : Ref<SceneObject>(model);
}

void WeaponManager::SetFirstWeaponState(std::int32_t index) { SetWeaponState(0, index); }
void WeaponManager::SetSecondWeaponState(std::int32_t index) { SetWeaponState(1, index); }
void WeaponManager::SetThirdWeaponState(std::int32_t index) { SetWeaponState(2, index); }

void WeaponManager::SetConsumable() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  for (Consumable c : {Consumable::MedicineKit, Consumable::Knife, Consumable::Grenade, Consumable::Bazooka}) {
    const ConsumableRow& row = ConsumableRowOf(c);
    // The carried count is overwritten, not added to: 5 owned and 2 carried become 5 carried, and
    // the owned count stays 5.
    hub->*row.carried = hub->*row.owned;
  }
}

}  // namespace brakmoor
