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

#include <string>

#include "combat/enemy_kind.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class AnimationController;
class EnemyAnimation;
class EnemyWeaponManager;
class GameObject;
class NavAgent;
class PlayerAttack;
class PlayerMovement;

class EnemyMovement : public Component {
 public:
  static constexpr float kSightRange = 45;
  static constexpr float kIdleVariationSeconds = 10;
  static constexpr float kSpecialAttackSeconds = 4;
  static constexpr float kFirstSpecialAttackWait = 10;
  static constexpr float kBulletSpeed = 50;
  static constexpr float kMissileForwardSpeed = 20;
  static constexpr float kMuzzleFlashSeconds = 1;
  static constexpr float kWalkRadius = 10;
  static constexpr float kArrivalDistance = 1;

  EnemyState enemyState = EnemyState::Idle;
  // Found when the object is created.
  Ref<GameObject> player;
  Ref<PlayerAttack> playerAttack;
  Ref<PlayerMovement> playerMovement;
  Ref<EnemyWeaponManager> enemyWeaponManager;
  Ref<EnemyAnimation> enemyAnimation;
  Ref<AnimationController> animator;
  Ref<NavAgent> navMeshAgent;
  std::string bullet, muzzleFlash;  // object templates
  Vector3 startPosition, randomPosition;
  float IdleAnimationTime = 0;
  float nextTimeToAttack = 0;
  float attackRate = 0;
  float nextTimeToFire = 0;  // game time
  float fireRate = 0;
  float attackTimeLeft = 0;
  float attackCount1 = 0, attackCount2 = 0;
  float timeLeft = 0;
  bool attacking = false, OnStartPosition = false, OnRandomPosition = false, weaponSfx = false;

  void None() {}

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void Aim();
  void Idle();
  void Attack();
  void ConsumableAttack();
  void Walk();
  void Arrival();
  void FireBullet();
  void LaunchMissile();
  bool InState(const char* a, const char* b) const;
  // The rifle model is shown unless a throw animation holds the hand.
  bool Throwing() const;
  Enemy kind() const;
};

}  // namespace brakmoor
