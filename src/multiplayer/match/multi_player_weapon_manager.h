#pragma once
// A match avatar's rifle slots: the single-player weapon manager, set up on every member's
// device by one buffered call, each device filling the slots from its own equipped rifles. The
// device's consumables are carried once, from the call of its own member's avatar: another
// avatar's call arriving later (a member whose scene started later, a buffered copy) would
// hand back what was already used.

#include "combat/weapons/weapon_manager.h"

namespace brakmoor {

class MultiPlayerWeaponManager : public WeaponManager {
 public:
  // Sends the set-up to every copy (and to members who arrive later).
  void InitializeWeapon();
  // The set-up on this device.
  void RPC_InitializeWeapon();

  const CallTable* calls() const override;
};

}  // namespace brakmoor
