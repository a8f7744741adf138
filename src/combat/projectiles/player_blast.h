#pragma once
// What the player's grenade and missile blasts share: each enemy volume entering one pays
// its diamonds and takes 100 of its damage kind.

#include <cstdint>

#include "combat/projectiles/projectile_base.h"

namespace brakmoor {

class PlayerBlast : public Blast {
 public:
  static constexpr float kDamage = 100;

 protected:
  PlayerBlast(ClipRef GameManager::*clip, const char* kind, std::int32_t diamonds)
      : Blast(clip), kind_(kind), diamonds_(diamonds) {}
  void OnTriggerEntry(Collider& other) override;

 private:
  const char* kind_;
  std::int32_t diamonds_;
};

}  // namespace brakmoor
