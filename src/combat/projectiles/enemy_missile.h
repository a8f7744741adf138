#pragma once
// An enemy missile: launched by the enemy's bazooka attack, which sets its velocity; at
// its first contact it leaves one blast that lasts 2 s.

#include <cstdint>

#include "combat/projectiles/projectile_base.h"

namespace brakmoor {

class EnemyMissile : public MissileBase {
 public:
  std::int32_t speed = 20;  // the launch sets the velocity itself
};

}  // namespace brakmoor
