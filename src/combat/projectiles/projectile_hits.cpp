/*
 * Turns a touch into damage according to the tag of the object touched. Each Hit function returns
 * whether the tag matched, not whether damage was done, so callers can try one after another and
 * stop at the first match.
 */
#include "combat/projectiles/projectile_hits.h"

#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "combat/projectiles/destroy_protection.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {

void AddSceneDiamonds(std::int32_t diamonds) {
  if (GameManager* hub = GameManager::Instance()) hub->diamondsInTheScene = AddToStatistic(hub->diamondsInTheScene, diamonds);
}

bool HitEnemy(SceneObject& thing, float damage, const std::string& kind, std::int32_t diamonds) {
  if (!thing.HasTag(kEnemyTag)) return false;
  // The diamonds are paid before health is looked up, so a tagged enemy without it still pays.
  AddSceneDiamonds(diamonds);
  if (auto* health = thing.FindComponentAbove<EnemyHealth>()) health->TakeDamage(damage, kind);
  return true;
}

bool HitPlayer(SceneObject& thing, float damage, Vector3 from) {
  if (!thing.HasTag(kPlayerTag)) return false;
  if (auto* health = thing.FindComponentAbove<PlayerHealth>()) health->TakeDamageFrom(damage, from);
  return true;
}

bool HitProtection(SceneObject& thing) {
  if (!thing.HasTag(kProtectionTag)) return false;
  // Unlike the health lookups, this one does not search upward.
  if (auto* cover = thing.FindComponent<DestroyProtection>()) cover->TakeDamage();
  return true;
}

}  // namespace brakmoor
