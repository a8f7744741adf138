#include "combat/projectiles/projectile_hits.h"

#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "combat/projectiles/destroy_protection.h"
#include "platform/game_object.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {

void AddSceneDiamonds(std::int32_t diamonds) {
  if (GameManager* hub = GameManager::Instance()) hub->diamondsInTheScene = AddToStatistic(hub->diamondsInTheScene, diamonds);
}

bool HitEnemy(GameObject& thing, float damage, const std::string& kind, std::int32_t diamonds) {
  if (!thing.CompareTag(kEnemyTag)) return false;
  AddSceneDiamonds(diamonds);
  if (auto* health = thing.GetComponentInParent<EnemyHealth>()) health->TakeDamage(damage, kind);
  return true;
}

bool HitPlayer(GameObject& thing, float damage) {
  if (!thing.CompareTag(kPlayerTag)) return false;
  if (auto* health = thing.GetComponentInParent<PlayerHealth>()) health->TakeDamage(damage);
  return true;
}

bool HitProtection(GameObject& thing) {
  if (!thing.CompareTag(kProtectionTag)) return false;
  if (auto* cover = thing.GetComponent<DestroyProtection>()) cover->TakeDamage();
  return true;
}

}  // namespace brakmoor
