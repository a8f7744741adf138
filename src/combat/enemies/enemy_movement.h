#pragma once
// The Campaign enemy's state machine: it stands until the player comes within range, then
// faces the player and fires timed bursts after random pauses, uses its kind's special
// weapon, walks between its spawn point and one random point nearby, and attacks again on
// arrival.
//
// Every frame, in this order: the aim at a crouched player; the handlers of the states in
// the order Idle, Attack, ConsumableAttack, Walk, each after the one before (so a state
// entered in this frame runs its handler in the same frame when it comes later in that
// order; Walking has none); the arrival check of the walk.

#include "combat/enemies/enemy_attacker.h"
#include "platform/math.h"

namespace brakmoor {

class EnemyMovement : public EnemyAttacker {
 public:
  static constexpr float kSightRange = 45;
  static constexpr float kIdleVariationSeconds = 10;
  static constexpr float kWalkRadius = 10;
  static constexpr float kArrivalDistance = 1;

  EnemyState enemyState = EnemyState::Idle;
  Vector3 startPosition, randomPosition;

  void None() {}

  const CallTable* calls() const override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Idle();
  void Walk();
  void Arrival();
};

}  // namespace brakmoor
