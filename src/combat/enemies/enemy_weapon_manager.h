#pragma once
// On a child of every Campaign enemy: the weapon set-up of its kind. SetWeaponState runs
// when the object is created, before its first frame and again every frame, so whoever
// copies `attackRate` gets a fresh random pause.

#include <string>

#include "combat/enemies/enemy_kind.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;

class EnemyWeaponManager : public Component {
 public:
  static constexpr float kMinPause = 4;
  static constexpr float kMaxPause = 8;

  Enemy enemy = Enemy::enemy1;
  Ref<SceneObject> weapon;      // the rifle model
  Ref<SceneObject> consumable;  // the special weapon model
  std::string missile;         // object template (enemy4)
  float damage = 0;
  float fireRate = 0;  // shots per second
  float attackRate = 0;
  float attackTimeLeft = 0;
  float attackCount1 = 0, attackCount2 = 0;
  float consumableDamage = 0;
  // Set by the enemy's template: what the kind's shot and special-weapon damage are
  // multiplied by (the Survival enemies of later chapters hit harder).
  float damageScale = 1;
  Ref<SceneObject> startPosition;        // the rifle's "StartPosition" (the muzzle)
  Ref<SceneObject> muzzleStartPosition;  // the bazooka's "muzzleStartPosition" (enemy4)

  void SetWeaponState();

 protected:
  void OnCreate() override { SetWeaponState(); }
  void OnStart() override { SetWeaponState(); }
  void OnFrame() override { SetWeaponState(); }
};

}  // namespace brakmoor
