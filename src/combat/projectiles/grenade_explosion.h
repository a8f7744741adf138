#pragma once
// The player's grenade: goes off at any volume entering its trigger that is not tagged
// "Player", one blast at a time, each lasting 1.5 s; the grenade itself stays until its
// spawner's 5 s are up, so touched again after its blast is gone it makes another.

#include "combat/projectiles/projectile_base.h"
#include "combat/projectiles/projectile_hits.h"

namespace brakmoor {

class GrenadeExplosion : public ThrownGrenade {
 public:
  static constexpr float kBlastLifetime = 1.5f;

  GrenadeExplosion() : ThrownGrenade(kPlayerTag) {}

 protected:
  void Detonate() override;
};

}  // namespace brakmoor
