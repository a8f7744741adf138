#pragma once
// The weapon slot bar of the player's game-play interface: a slot button switches the slot
// at once (the shared slot bar does the switch).

#include <cstdint>

#include "combat/weapons/slot_bar.h"

namespace brakmoor {

class PlayerAnimation;
class PlayerAttack;
class PlayerMovement;
class WeaponManager;

class PlayerUI : public SlotBar {
 public:
  Ref<PlayerAttack> playerAttack;
  Ref<WeaponManager> weaponManager;
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerAnimation> playerAnimation;

  void ChangeWeapon(std::int32_t mount);

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
};

}  // namespace brakmoor
