#pragma once
// A player bullet: launched from the muzzle along the view at a given speed, carrying the
// firing slot's damage; it lives 5 s and ends at its first contact.

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

class PlayerBulletScript : public Component {
 public:
  std::int32_t speed = 50;  // the launch passes its own speed
  float damage = 0;

  static constexpr float kLifetime = 5;

  // `direction` is a unit vector.
  void LaunchBullet(Vector3 direction, float damage, float speed);

 protected:
  void OnStart() override;
  void OnContact(const Contact& contact) override;
};

}  // namespace brakmoor
