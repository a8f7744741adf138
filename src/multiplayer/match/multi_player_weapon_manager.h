#pragma once
// A match avatar's rifle slots: the single-player weapon manager, set up on every member's
// device by one buffered call, each device filling the slots from its own equipped rifles.

#include "combat/weapons/weapon_manager.h"

namespace brakmoor {

class MultiPlayerWeaponManager : public WeaponManager {
 public:
  // Sends the set-up to every copy (and to members who arrive later).
  void InitializeWeapon();
  // The set-up on this device.
  void RPC_InitializeWeapon() { WeaponManager::InitializeWeapon(); }

  const CallTable* calls() const override;
};

}  // namespace brakmoor
