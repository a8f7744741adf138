#pragma once
// An enemy's grenade: goes off at the first volume not tagged "Enemy" that enters its
// trigger (so it passes through enemies), leaving one blast that lasts 2 s.

#include "combat/projectiles/projectile_base.h"
#include "combat/projectiles/projectile_hits.h"

namespace brakmoor {

class EnemyGrenadeScript : public ThrownGrenade {
 public:
  static constexpr float kBlastLifetime = 2;

  EnemyGrenadeScript() : ThrownGrenade(kEnemyTag) {}

 protected:
  void Detonate() override;
};

}  // namespace brakmoor
