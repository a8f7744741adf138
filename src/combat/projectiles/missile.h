#pragma once
// A player missile: flies along the main camera's view at `speed`; at its first contact it
// leaves one blast that lasts 2 s.

#include <cstdint>

#include "combat/projectiles/projectile_base.h"

namespace brakmoor {

class Camera;

class Missile : public MissileBase {
 public:
  Ref<Camera> mainCamera;  // found at the launch unless set
  std::int32_t speed = 20;

  void LaunchMissile();
};

}  // namespace brakmoor
