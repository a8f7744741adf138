#pragma once
// A player bullet: launched from the muzzle along the view at a given speed, carrying the
// firing slot's damage. At its first contact it damages an enemy (a head hit counts as a
// headshot) or hits cover, and ends; otherwise it ends 5 s after its first frame.

#include <cstdint>

#include "combat/projectiles/projectile_base.h"
#include "platform/math.h"

namespace brakmoor {

class PlayerBulletScript : public Projectile {
 public:
  static constexpr float kLifetime = 5;
  static constexpr std::int32_t kHeadshotDiamonds = 25;
  static constexpr std::int32_t kBodyDiamonds = 10;

  std::int32_t speed = 50;  // the launch passes its own speed
  float damage = 0;

  // `direction` is a unit vector.
  void LaunchBullet(Vector3 direction, float damage, float speed);

 protected:
  float Lifetime() const override { return kLifetime; }
  void OnContact(const Contact& contact) override;
};

}  // namespace brakmoor
