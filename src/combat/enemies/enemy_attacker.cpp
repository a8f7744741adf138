/*
 * Runs an enemy's attacks on the player in two alternating phases: bursts of bullets, counted by
 * attackCount1, and special attacks, counted by attackCount2. TakeWeaponState fills the working
 * counts and times from the weapon manager, and has to run before the attacks. Attack and
 * ConsumableAttack add the frame time on each call, so they are written to be called once per
 * frame. Attack returns false when its bursts are used up; ConsumableAttack returns true when the
 * specials are over and both counts are filled again.
 */
#include "combat/enemies/enemy_attacker.h"

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/player/player_movement.h"
#include "combat/projectiles/bullet_script.h"
#include "combat/weapons/player_attack.h"
#include "platform/animation/animation_controller.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"

namespace brakmoor {

namespace {

// The aim angle by the distance to a crouched player: below each distance, its angle.
struct AimBand {
  float below;
  float angle;
};
// Must stay in ascending order, because the first match wins: a distance of 4 fails 2, passes 5
// and gives -5, while exactly 5 falls into the next band and gives -3.
constexpr AimBand kAimBands[] = {{2, -10}, {5, -5}, {9, -3}, {14, -2}, {30, -1}};
constexpr float kFarAimAngle = -0.5f;

float AimAngleAt(float distance) {
  for (const AimBand& b : kAimBands)
    if (distance < b.below) return b.angle;
  return kFarAimAngle;
}

}  // namespace

// The player is looked up just here; if none is tagged yet, the references stay empty and Attack
// and Aim do without them.
void EnemyAttacker::OnCreate() {
  SceneObject& o = sceneObject();
  player = world().FindTagged("Player");
  if (player) {
    playerAttack = player->FindComponent<PlayerAttack>();
    playerMovement = player->FindComponent<PlayerMovement>();
  }
  enemyWeaponManager = o.FindComponentBelow<EnemyWeaponManager>(true);
  enemyAnimation = o.FindComponent<EnemyAnimation>();
  animator = o.FindComponent<AnimationController>();
  navMeshAgent = o.FindComponent<NavAgent>();
}

// The attacks count these copies down, so the manager's own numbers stay whole for the refills.
void EnemyAttacker::TakeWeaponState() {
  if (enemyWeaponManager) {
    fireRate = enemyWeaponManager->fireRate;
    attackRate = enemyWeaponManager->attackRate;
    attackTimeLeft = enemyWeaponManager->attackTimeLeft;
    attackCount1 = enemyWeaponManager->attackCount1;
    attackCount2 = enemyWeaponManager->attackCount2;
  }
  // This timer counts up toward kSpecialAttackSeconds, so its starting value sets how long the
  // first special attack waits.
  timeLeft = kFirstSpecialAttackWait;
}

Enemy EnemyAttacker::kind() const { return enemyWeaponManager ? enemyWeaponManager->enemy : Enemy::enemy1; }

bool EnemyAttacker::InState(const char* a, const char* b) const {
  // Without an animator no state matches, so Aim keeps aiming off and Throwing is false.
  if (!animator) return false;
  const std::string& s = animator->CurrentStateName(0);
  return s == a || s == b;
}

bool EnemyAttacker::Throwing() const { return InState("Knife Throw Enemy", "Throw Grenade Enemy"); }

void EnemyAttacker::Aim() {
  if (!enemyAnimation) return;
  const bool crouched = playerMovement && playerMovement->Crouch;
  if (crouched && player && InState("Firing Rifle", "Bazooka Fire Enemy")) {
    enemyAnimation->Aiming(true);
    enemyAnimation->AimAngle(AimAngleAt(Distance(transform().position(), player->transform().position())));
  } else {
    enemyAnimation->Aiming(false);
  }
}

// True while bursts remain, including the pause between them. The call that ends the last burst
// still returns true; the next one returns false.
bool EnemyAttacker::Attack() {
  if (player)
    transform().SetRotation(Quaternion::Facing(player->transform().position() - transform().position()));
  // Elapsed time, not a clock time: it is compared with attackRate and returns to zero when a
  // burst ends. nextTimeToFire, by contrast, is a moment on the game clock.
  nextTimeToAttack += time().deltaTime;
  EnemyWeaponManager* wm = enemyWeaponManager.get();
  // ConsumableAttack hides the weapon; it comes back only once the throw animation has ended.
  if (wm && wm->weapon && !Throwing()) wm->weapon->SetActive(true);
  if (attackCount1 < 1) return false;
  if (nextTimeToAttack <= attackRate) return true;
  const EnemyKind& k = KindOf(kind());
  if (attackTimeLeft >= 0) {
    attacking = true;
    const auto now = static_cast<float>(time().time);
    if (now > nextTimeToFire) {
      // At most one bullet leaves per call, so frames longer than this interval lower the real
      // rate of fire.
      nextTimeToFire = now + 1 / fireRate;
      if (enemyAnimation) {
        enemyAnimation->BulletFire();
        // A plain fire sound plays with each bullet. A looping one starts with the first bullet,
        // and weaponSfx holds it back until the burst ends.
        if (!k.loopingFireSound) {
          (enemyAnimation.get()->*k.fireSound)();
        } else if (!weaponSfx) {
          (enemyAnimation.get()->*k.fireSound)();
          weaponSfx = true;
        }
      }
      FireBullet();
    }
    attackTimeLeft -= time().deltaTime;
  }
  // Tested again rather than in an else, so the burst closes in the frame its time runs out: 0.01
  // s left minus a 0.02 s frame gives -0.01 and ends it here.
  if (attackTimeLeft < 0) {
    if (k.loopingFireSound) {
      weaponSfx = false;
      if (enemyAnimation) enemyAnimation->StopEnemy4WeaponSfx();
    }
    attacking = false;
    if (wm) attackTimeLeft = wm->attackTimeLeft;
    attackCount1 -= 1;
    nextTimeToAttack = 0;
    if (wm) attackRate = wm->attackRate;
  }
  return true;
}

void EnemyAttacker::FireBullet() {
  EnemyWeaponManager* wm = enemyWeaponManager.get();
  if (!wm || !wm->startPosition) return;
  const Transform& muzzle = wm->startPosition->transform();
  // The muzzle's axes differ between kinds, so the bullet flies along its forward or against its
  // right.
  const Vector3 velocity = (KindOf(kind()).firesForward ? muzzle.forward() : -muzzle.right()) * kBulletSpeed;
  if (FlashesEachBullet())
    if (SceneObject* flash = world().Spawn(muzzleFlash, muzzle.position()))
      world().Destroy(*flash, kMuzzleFlashSeconds);
  SceneObject* b = world().Spawn(bullet, muzzle.position(), Quaternion::Facing(velocity));
  if (!b) return;
  if (auto* script = b->FindComponent<BulletScript>()) script->damage = wm->damage;
  if (auto* body = b->FindComponent<PhysicsBody>()) body->SetVelocity(velocity);
}

// Each special resets the timer, and the last one is followed by a full wait before this returns
// true. The timer is not reset then, so without TakeWeaponState in between, the next round's first
// special starts on its first call.
bool EnemyAttacker::ConsumableAttack() {
  timeLeft += time().deltaTime;
  EnemyWeaponManager* wm = enemyWeaponManager.get();
  if (attackCount2 >= 1 && timeLeft >= kSpecialAttackSeconds) {
    if (wm && wm->weapon) wm->weapon->SetActive(false);
    const EnemyKind& k = KindOf(kind());
    if (enemyAnimation && k.special) (enemyAnimation.get()->*k.special)();
    // This kind launches its missile from here, in the same frame; the others just get their
    // animation started.
    if (kind() == Enemy::enemy4) {
      if (wm && wm->consumable) wm->consumable->SetActive(true);
      LaunchMissile();
    }
    timeLeft = 0;
    attackCount2 -= 1;
  }
  if (attackCount2 >= 1 || timeLeft < kSpecialAttackSeconds) return false;
  if (wm) {
    attackCount1 = wm->attackCount1;
    attackCount2 = wm->attackCount2;
  }
  return true;
}

void EnemyAttacker::LaunchMissile() {
  EnemyWeaponManager* wm = enemyWeaponManager.get();
  if (!wm) return;
  if (wm->muzzleStartPosition)
    if (SceneObject* flash = world().Spawn(muzzleFlash, wm->muzzleStartPosition->transform().position()))
      world().Destroy(*flash, kMuzzleFlashSeconds);
  // The flash has its own start point, so a missing one does not stop the missile, which needs
  // only this position.
  if (!wm->startPosition) return;
  SceneObject* m = world().Spawn(wm->missile, wm->startPosition->transform().position());
  if (!m) return;
  // The up vector has length one, so the missile starts out sinking one unit per second relative
  // to the enemy's own axes.
  const Vector3 velocity = transform().forward() * kMissileForwardSpeed - transform().up();
  if (auto* body = m->FindComponent<PhysicsBody>()) body->SetVelocity(velocity);
  m->transform().LookAt(transform().position() + velocity);
}

}  // namespace brakmoor
