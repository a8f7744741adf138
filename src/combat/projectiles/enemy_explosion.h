#pragma once
// The blast of an enemy grenade or missile: sounds before its first frame; each player
// volume entering it takes 15; cover entering it takes a hit and ends the blast.

#include "combat/projectiles/projectile_base.h"

namespace brakmoor {

class EnemyExplosion : public Blast {
 public:
  static constexpr float kDamage = 15;

  EnemyExplosion();

 protected:
  void OnTriggerEntry(Collider& other) override;
};

}  // namespace brakmoor
