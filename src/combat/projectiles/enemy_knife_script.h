#pragma once
// An enemy's thrown knife: spins, damages the player or hits cover at its first contact,
// and ends there or `destroyTimer` after its first frame.

#include "combat/projectiles/projectile_base.h"

namespace brakmoor {

class EnemyKnifeScript : public SpinningKnife {
 public:
  float destroyTimer = 5;
  float damage = 0;

 protected:
  float Lifetime() const override { return destroyTimer; }
  void OnContact(const Contact& contact) override;
};

}  // namespace brakmoor
