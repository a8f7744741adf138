#pragma once
// What the Campaign and the Survival enemies share: the references they find, the aim at a
// crouched player, the pause-and-burst cycle of the rifle and the special attacks of the
// kind (knife, grenade or missile). The two state machines decide what comes before the
// first burst and after the last special attack.

#include <string>

#include "combat/enemies/enemy_kind.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class AnimationController;
class EnemyAnimation;
class EnemyWeaponManager;
class SceneObject;
class NavAgent;
class PlayerAttack;
class PlayerMovement;

class EnemyAttacker : public Component {
 public:
  static constexpr float kSpecialAttackSeconds = 4;
  static constexpr float kFirstSpecialAttackWait = 10;
  static constexpr float kBulletSpeed = 50;
  static constexpr float kMissileForwardSpeed = 20;
  static constexpr float kMuzzleFlashSeconds = 1;

  // Found when the object is created.
  Ref<SceneObject> player;
  Ref<PlayerAttack> playerAttack;
  Ref<PlayerMovement> playerMovement;
  Ref<EnemyWeaponManager> enemyWeaponManager;
  Ref<EnemyAnimation> enemyAnimation;
  Ref<AnimationController> animator;
  Ref<NavAgent> navMeshAgent;
  std::string bullet, muzzleFlash;  // object templates
  float IdleAnimationTime = 0;
  float nextTimeToAttack = 0;
  float attackRate = 0;
  float nextTimeToFire = 0;  // game time
  float fireRate = 0;
  float attackTimeLeft = 0;
  float attackCount1 = 0, attackCount2 = 0;
  float timeLeft = 0;
  bool attacking = false, OnStartPosition = false, OnRandomPosition = false, weaponSfx = false;

 protected:
  void OnCreate() override;

  // The rates and counts of the weapon manager, and the wait that lets the first special
  // attack of a cycle come at once.
  void TakeWeaponState();
  void Aim();
  // Faces the player and runs the pauses and bursts; false once the cycle's bursts are used
  // up (the caller moves on to the special attacks).
  bool Attack();
  // The special attacks, 4 s apart; true once they are used up and 4 s more have passed,
  // with the burst and special counts refilled for the next cycle.
  bool ConsumableAttack();
  // Whether every bullet leaves with a muzzle flash at the muzzle.
  virtual bool FlashesEachBullet() const { return false; }

  bool InState(const char* a, const char* b) const;
  // The rifle model is shown unless a throw animation holds the hand.
  bool Throwing() const;
  Enemy kind() const;

 private:
  void FireBullet();
  void LaunchMissile();
};

}  // namespace brakmoor
