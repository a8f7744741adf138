/*
 * Supplies each enemy's weapon numbers from two sources: a constant table per kind and the
 * strengths held by the GameManager. SetWeaponState combines them into plain fields for other
 * components to copy, and looks up the muzzle objects by name.
 */
#include "combat/enemies/enemy_weapon_manager.h"

#include "combat/enemies/enemy_animation.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

using A = EnemyAnimation;
// enemy1 to enemy4, in the enumeration's order.
constexpr EnemyKind kKinds[] = {
    {&GameManager::enemy1State, 5, 2, 0, 0, nullptr, &A::PlayEnemy1WeaponSfx, false, false},
    {&GameManager::enemy2State, 7.5f, 2, 2, 10, &A::Knife, &A::PlayEnemy2WeaponSfx, false, true},
    {&GameManager::enemy3State, 7.5f, 2, 2, 20, &A::Grenade, &A::PlayEnemy3WeaponSfx, false, false},
    {&GameManager::enemy4State, 7.5f, 2, 2, 30, &A::Bazooka, &A::PlayEnemy4WeaponSfx, true, false},
};

SceneObject* Child(const Ref<SceneObject>& model, const char* name) {
  if (!model) return nullptr;
  Transform* t = model->transform().Find(name);
  return t ? &t->sceneObject() : nullptr;
}

}  // namespace

const EnemyKind& KindOf(Enemy enemy) {
  const auto i = static_cast<std::size_t>(enemy);
  // A value outside the table falls back to the entry of enemy1, so the reference is valid for any
  // input.
  return kKinds[i < std::size(kKinds) ? i : 0];
}

void EnemyWeaponManager::SetWeaponState() {
  const EnemyKind& kind = KindOf(enemy);
  if (const GameManager* hub = GameManager::Instance()) {
    // Scaled from the stored strength, not from the previous result, so repeated calls do not
    // compound. Without a hub the last damage and fire rate remain.
    damage = (hub->*kind.strength).damage * damageScale;
    fireRate = (hub->*kind.strength).fireRate;
  }
  attackRate = device().random().Range(kMinPause, kMaxPause);
  attackTimeLeft = kind.attackTimeLeft;
  attackCount1 = kind.attackCount1;
  attackCount2 = kind.attackCount2;
  // For enemy2 with a damageScale of 1.5 this gives 10 * 1.5 = 15.
  if (enemy != Enemy::enemy1) consumableDamage = kind.consumableDamage * damageScale;
  startPosition = Child(weapon, "StartPosition");
  if (enemy == Enemy::enemy4) muzzleStartPosition = Child(consumable, "muzzleStartPosition");
}

}  // namespace brakmoor
