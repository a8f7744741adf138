// The player's bullets, knives, grenades, missiles and their blasts, and the knife and
// grenade spawners in the player's hand.

#include "combat/projectiles/bazooka_explosion.h"
#include "combat/projectiles/explosion.h"
#include "combat/projectiles/grenade_explosion.h"
#include "combat/projectiles/grenade_initialize.h"
#include "combat/projectiles/knife_initialize.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "combat/projectiles/player_knife_script.h"
#include "combat/projectiles/projectile_hits.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

Camera* MainCamera(World& world, Ref<Camera>& cached) {
  if (!cached)
    if (GameObject* o = world.FindWithTag("MainCamera")) cached = o->GetComponent<Camera>();
  return cached.get();
}

}  // namespace

void PlayerBulletScript::LaunchBullet(Vector3 direction, float bulletDamage, float bulletSpeed) {
  damage = bulletDamage;
  transform().SetRotation(Quaternion::LookRotation(direction));
  if (body) body->SetVelocity(direction * bulletSpeed);
}

void PlayerBulletScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  GameObject& thing = contact.gameObject();
  if (contact.shape == ColliderShape::Box)
    HitEnemy(thing, damage, "headshot", kHeadshotDiamonds);
  else if (contact.shape == ColliderShape::Capsule)
    HitEnemy(thing, damage, "non-headshot", kBodyDiamonds);
  HitProtection(thing);
}

void PlayerKnifeScript::OnCreate() {
  SpinningKnife::OnCreate();
  MainCamera(world(), mainCamera);
}

void PlayerKnifeScript::Initialize(Vector3 direction, float knifeDamage, float knifeSpeed) {
  damage = knifeDamage;
  if (body) body->SetVelocity(direction * knifeSpeed);
}

void PlayerKnifeScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  HitEnemy(contact.gameObject(), damage, "knife", kDiamonds);
}

void KnifeInitialize::OnEnable() {
  const Camera* camera = MainCamera(world(), mainCamera);
  const Vector3 direction = camera ? camera->ViewportPointToRay({0.5f, 0.5f, 0}).direction : transform().forward();
  GameObject* k = world().Instantiate(knife, transform().position(), Quaternion::Euler(0, 90, 0));
  if (!k) return;
  if (auto* script = k->GetComponent<PlayerKnifeScript>()) script->Initialize(direction, kDamage, kSpeed);
}

void GrenadeInitialize::OnEnable() {
  GameObject* g = world().Instantiate(grenade, transform().position());
  if (!g) return;
  if (auto* script = g->GetComponent<GrenadeExplosion>()) script->grenadePosition = player;
  world().Destroy(*g, kLifetime);
}

void GrenadeExplosion::Detonate() {
  if (GameObject* blast = Blast()) world().Destroy(*blast, kBlastLifetime);
}

void PlayerBlast::OnTriggerEntry(Collider& other) { HitEnemy(other.gameObject(), kDamage, kind_, diamonds_); }

explosion::explosion() : PlayerBlast(&GameManager::ExplosionGrenade, "grenade", kDiamonds) {}
BazookaExplosion::BazookaExplosion() : PlayerBlast(&GameManager::ExplosionBazooka, "bazooka", kDiamonds) {}

void Missile::LaunchMissile() {
  const Camera* camera = MainCamera(world(), mainCamera);
  const Vector3 view = camera ? camera->transform().forward() : transform().forward();
  const Vector3 velocity = view * static_cast<float>(speed);
  if (body) body->SetVelocity(velocity);
  transform().SetRotation(Quaternion::LookRotation(velocity));
}

}  // namespace brakmoor
