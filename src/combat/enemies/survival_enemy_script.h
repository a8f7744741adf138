#pragma once
// The Survival enemy's state machine: it stays where it was spawned, faces the player from
// its first frame and repeats its cycle for as long as it lives — pauses and bursts (each
// bullet with a muzzle flash), then its kind's special attacks, then the bursts again.
// It drives no navigation.
//
// Every frame: the aim at a crouched player; the Attack handler, then the ConsumableAttack
// handler when the state is (or just became) ConsumableAttack.

#include "combat/enemies/enemy_attacker.h"
#include "platform/math.h"

namespace brakmoor {

class SurvivalEnemyScript : public EnemyAttacker {
 public:
  SurvivalEnemyState survivalEnemyState = SurvivalEnemyState::Attack;
  // Kept beside the other fields of the Campaign enemy; the Survival behaviour does not move.
  Vector3 startPosition, destinationPosition;

  void None() {}

  const CallTable* calls() const override;

 protected:
  void OnStart() override;
  void OnFrame() override;
  bool FlashesEachBullet() const override { return true; }
};

}  // namespace brakmoor
