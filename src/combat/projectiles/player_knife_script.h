#pragma once
// The player's thrown knife: spins, and at its first contact damages an enemy (a knife
// hit) and ends; otherwise it ends 10 s after its first frame.

#include <cstdint>

#include "combat/projectiles/projectile_base.h"
#include "platform/math.h"

namespace brakmoor {

class Camera;

class PlayerKnifeScript : public SpinningKnife {
 public:
  static constexpr float kLifetime = 10;
  static constexpr std::int32_t kDiamonds = 40;

  Ref<Camera> mainCamera;
  float damage = 0;

  void Initialize(Vector3 direction, float damage, float speed);

 protected:
  void OnCreate() override;
  float Lifetime() const override { return kLifetime; }
  void OnContact(const Contact& contact) override;
};

}  // namespace brakmoor
