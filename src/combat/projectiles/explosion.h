#pragma once
// The blast of the player's grenade: sounds before its first frame; 100 "grenade" damage
// and 80 diamonds per enemy volume entering it.

#include "combat/projectiles/player_blast.h"

namespace brakmoor {

class explosion : public PlayerBlast {
 public:
  static constexpr std::int32_t kDiamonds = 80;
  explosion();
};

}  // namespace brakmoor
