/*
 * Drives the Campaign enemy from frame to frame and also attaches an enemy's weapon model to its
 * hand. OnFrame advances enemyState by the results of the inherited Attack and ConsumableAttack,
 * while Idle, Walk and Arrival set it themselves. Walk only hands a goal to the navigation agent;
 * Arrival later reads that agent to return to Attack.
 */
#include "combat/enemies/enemy_movement.h"

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_weapon_handler.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation_world.h"
#include "platform/world.h"

namespace brakmoor {

void EnemyWeaponHandler::OnCreate() {
  if (!hand) return;
  transform().SetParent(&hand->transform(), false);
  transform().SetLocalEulerAngles(kLocalEulerAngles);
  transform().SetLocalPosition(Vector3::zero());
}

const CallTable* EnemyMovement::calls() const {
  static const CallTable table({CallTable::Entry("None", &EnemyMovement::None)});
  return &table;
}

void EnemyMovement::OnStart() {
  // Both points begin at the spawn position, so if no navigable point is found later, the random
  // goal is simply the spawn point.
  startPosition = randomPosition = transform().position();
  OnStartPosition = true;
  enemyState = EnemyState::Idle;
  TakeWeaponState();
}

void EnemyMovement::OnFrame() {
  Aim();
  if (enemyState == EnemyState::Idle) Idle();
  if (enemyState == EnemyState::Attack && !Attack()) enemyState = EnemyState::ConsumableAttack;
  if (enemyState == EnemyState::ConsumableAttack && ConsumableAttack()) enemyState = EnemyState::Walk;
  if (enemyState == EnemyState::Walk) Walk();
  Arrival();
}

void EnemyMovement::Idle() {
  IdleAnimationTime += time().deltaTime;
  // Sight is pure distance: neither facing nor obstacles are tested.
  if (player && Distance(transform().position(), player->transform().position()) < kSightRange) {
    if (enemyAnimation) enemyAnimation->BulletFire();
    enemyState = EnemyState::Attack;
    return;
  }
  if (IdleAnimationTime >= kIdleVariationSeconds) {
    if (enemyAnimation) enemyAnimation->IdleAnimation(device().random().Range(1, 4));
    IdleAnimationTime = 0;
  }
}

void EnemyMovement::Walk() {
  EnemyWeaponManager* wm = enemyWeaponManager.get();
  // The rifle stays hidden while a throw animation still holds the hand.
  if (wm && !Throwing()) {
    if (wm->weapon) wm->weapon->SetActive(true);
    if (kind() == Enemy::enemy4 && wm->consumable) wm->consumable->SetActive(false);
  }
  // The point is picked on the first walk and then kept, since the flag is not cleared here. The
  // offset reaches up to 10 units and the sample up to 10 more, so the goal can lie about 20 units
  // away.
  if (!OnRandomPosition) {
    const Vector3 around = transform().position() + device().random().InUnitBall() * kWalkRadius;
    if (auto hit = device().Subsystem<NavigationWorld>().SamplePosition(around, kWalkRadius))
      randomPosition = hit->position;
    OnRandomPosition = true;
  }
  if (navMeshAgent) {
    // The flag flips when the goal is given, not on arrival: the first walk heads for the random
    // point, the second for the start, and so on.
    if (OnStartPosition) {
      navMeshAgent->SetGoal(randomPosition);
      OnStartPosition = false;
    } else {
      navMeshAgent->SetGoal(startPosition);
      OnStartPosition = true;
    }
  }
  enemyState = EnemyState::Walking;
}

void EnemyMovement::Arrival() {
  if (!navMeshAgent) return;
  // Arrival counts only while moving; otherwise an idle enemy with no distance left would be
  // pushed into Attack.
  if (navMeshAgent->velocity() != Vector3::zero()) {
    if (navMeshAgent->distanceLeft() <= kArrivalDistance) enemyState = EnemyState::Attack;
    if (enemyAnimation) enemyAnimation->Run(true);
  } else if (enemyAnimation) {
    enemyAnimation->Run(false);
  }
}

}  // namespace brakmoor
