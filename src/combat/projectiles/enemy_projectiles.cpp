// The enemies' bullets, knives, grenades, missiles and blasts, and the knife and grenade
// spawners in their hands.

#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/projectiles/bullet_script.h"
#include "combat/projectiles/enemy_explosion.h"
#include "combat/projectiles/enemy_grenade_initialize.h"
#include "combat/projectiles/enemy_grenade_script.h"
#include "combat/projectiles/enemy_knife_initializer.h"
#include "combat/projectiles/enemy_knife_script.h"
#include "combat/projectiles/enemy_missile.h"
#include "combat/projectiles/projectile_hits.h"
#include "platform/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

void BulletScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  if (!HitPlayer(contact.gameObject(), damage)) HitProtection(contact.gameObject());
}

void EnemyKnifeScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  if (!HitPlayer(contact.gameObject(), damage)) HitProtection(contact.gameObject());
}

void EnemyKnifeInitializer::OnEnable() {
  GameObject* k = world().Instantiate(knife, transform().position(), Quaternion::Euler(0, -90, 0));
  if (!k) return;
  const Transform& thrower = enemy ? enemy->transform() : transform();
  if (auto* body = k->GetComponent<PhysicsBody>())
    body->SetVelocity(thrower.forward() * kForwardSpeed - thrower.up() * kDropSpeed);
  if (auto* script = k->GetComponent<EnemyKnifeScript>(); script && enemyWeaponManager)
    script->damage = enemyWeaponManager->consumableDamage;
}

void EnemyGrenadeInitialize::OnEnable() {
  GameObject* g = world().Instantiate(grenade, transform().position());
  if (!g) return;
  if (auto* script = g->GetComponent<EnemyGrenadeScript>()) script->grenadePosition = enemy;
}

void EnemyGrenadeScript::Detonate() {
  GameObject* blast = Blast();
  world().Destroy(gameObject());
  if (blast) world().Destroy(*blast, kBlastLifetime);
}

EnemyExplosion::EnemyExplosion() : Blast(&GameManager::ExplosionGrenade) {}

void EnemyExplosion::OnTriggerEntry(Collider& other) {
  if (HitPlayer(other.gameObject(), kDamage)) return;
  if (HitProtection(other.gameObject())) world().Destroy(gameObject());
}

}  // namespace brakmoor
