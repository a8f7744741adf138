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
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

void BulletScript::OnContact(const Contact& contact) {
  // Past this point the hit is settled: whatever is touched first uses the bullet up, even if it
  // is neither player nor cover.
  if (!Spend()) return;
  // HitPlayer answers by tag alone, so a player volume without a health component still stops the
  // cover check.
  if (!HitPlayer(contact.sceneObject(), damage, CameFrom())) HitProtection(contact.sceneObject());
}

void EnemyKnifeScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  if (!HitPlayer(contact.sceneObject(), damage, CameFrom())) HitProtection(contact.sceneObject());
}

void EnemyKnifeInitializer::OnEnabled() {
  // The -90 degree turn is fixed in the world and sets only how the knife is laid; its flight
  // comes from the velocity below.
  SceneObject* k = world().Spawn(knife, transform().position(), Quaternion::Euler(0, -90, 0));
  if (!k) return;
  const Transform& thrower = enemy ? enemy->transform() : transform();
  if (auto* body = k->FindComponent<PhysicsBody>())
    body->SetVelocity(thrower.forward() * kForwardSpeed - thrower.up() * kDropSpeed);
  // With no weapon manager the knife keeps its default damage of 0.
  if (auto* script = k->FindComponent<EnemyKnifeScript>(); script && enemyWeaponManager)
    script->damage = enemyWeaponManager->consumableDamage;
}

void EnemyGrenadeInitialize::OnEnabled() {
  SceneObject* g = world().Spawn(grenade, transform().position());
  if (!g) return;
  // The grenade reads its thrower at its first frame, so this must be set right after the spawn;
  // left empty, it would fly along its own axes.
  if (auto* script = g->FindComponent<EnemyGrenadeScript>()) script->grenadePosition = enemy;
}

void EnemyGrenadeScript::Detonate() {
  // The blast is made first because it takes its place from the grenade.
  SceneObject* blast = Blast();
  world().Destroy(sceneObject());
  if (blast) world().Destroy(*blast, kBlastLifetime);
}

EnemyExplosion::EnemyExplosion() : Blast(&GameManager::ExplosionGrenade) {}

void EnemyExplosion::OnTriggerEntry(Collider& other) {
  // A player hit leaves the blast running, so two player volumes entering it cost 15 + 15 = 30.
  if (HitPlayer(other.sceneObject(), kDamage, transform().position())) return;
  if (HitProtection(other.sceneObject())) world().Destroy(sceneObject());
}

}  // namespace brakmoor
