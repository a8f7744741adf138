#pragma once
// An enemy bullet: aimed and given its damage by the enemy's fire; damages the player or
// hits cover at its first contact, and ends there or `destroyTimer` after its first frame.

#include "combat/projectiles/projectile_base.h"

namespace brakmoor {

class BulletScript : public Projectile {
 public:
  float destroyTimer = 5;
  float speed = 100;  // the fire sets the velocity itself
  float damage = 0;

 protected:
  float Lifetime() const override { return destroyTimer; }
  void OnContact(const Contact& contact) override;
};

}  // namespace brakmoor
