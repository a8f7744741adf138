#pragma once
// The blast of the player's missile: sounds before its first frame; 100 "bazooka" damage
// and 100 diamonds per enemy volume entering it.

#include "combat/projectiles/player_blast.h"

namespace brakmoor {

class BazookaExplosion : public PlayerBlast {
 public:
  static constexpr std::int32_t kDiamonds = 100;
  BazookaExplosion();
};

}  // namespace brakmoor
