#pragma once
// The player's rifle models and consumable models, and the three rifle slots: which rifle
// each slot holds, with its damage, fire rate, clip size and muzzle point.

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;
class Transform;

class WeaponManager : public Component {
 public:
  std::vector<Ref<SceneObject>> weapons;      // the 17 rifle models, by weapon index
  std::vector<Ref<SceneObject>> consumables;  // entry 3: the bazooka model
  std::int32_t weaponIndex = 0;

  std::int32_t firstWeapon = 0;
  float firstWeaponDamage = 0, firstWeaponFireRate = 0;
  std::int32_t firstWeaponClipSize = 0;
  Ref<SceneObject> firstWeaponPosition;
  std::int32_t secondWeapon = 0;
  float secondWeaponDamage = 0, secondWeaponFireRate = 0;
  std::int32_t secondWeaponClipSize = 0;
  Ref<SceneObject> secondWeaponPosition;
  std::int32_t thirdWeapon = 0;
  float thirdWeaponDamage = 0, thirdWeaponFireRate = 0;
  std::int32_t thirdWeaponClipSize = 0;
  Ref<SceneObject> thirdWeaponPosition;

  // Fills the three slots from the equipped rifles and carries the owned consumables.
  void InitializeWeapon();
  void FillSlots();  // the slots alone
  void ActivateWeapon(std::int32_t weaponIndex);
  void ActivateWeapon();  // hides every rifle model
  void SetFirstWeaponState(std::int32_t weaponIndex);
  void SetSecondWeaponState(std::int32_t weaponIndex);
  void SetThirdWeaponState(std::int32_t weaponIndex);
  void SetConsumable();

  // The model of a weapon index and the bazooka model; null when absent.
  SceneObject* Rifle(std::int32_t weaponIndex) const;
  SceneObject* Bazooka() const;

  // A slot's fields (slot 0 to 2).
  struct Slot {
    std::int32_t* weapon;
    float* damage;
    float* fireRate;
    std::int32_t* clipSize;
    Ref<SceneObject>* position;
  };
  Slot SlotFields(int slot);

 private:
  void SetWeaponState(int slot, std::int32_t weaponIndex);
};

}  // namespace brakmoor
