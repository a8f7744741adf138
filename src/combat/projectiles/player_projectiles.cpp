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
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

// Searches by tag only while `cached` is empty and stores what it finds in the caller's own field.
// A failed search leaves the field empty, so the next call tries again, and callers must handle
// null.
Camera* MainCamera(World& world, Ref<Camera>& cached) {
  if (!cached)
    if (SceneObject* o = world.FindTagged("MainCamera")) cached = o->FindComponent<Camera>();
  return cached.get();
}

}  // namespace

void PlayerBulletScript::LaunchBullet(Vector3 direction, float bulletDamage, float bulletSpeed) {
  damage = bulletDamage;
  // The rotation only turns the model; the flight comes from the velocity. A unit direction at
  // speed 70 gives a velocity of length 70.
  transform().SetRotation(Quaternion::Facing(direction));
  if (body) body->SetVelocity(direction * bulletSpeed);
}

void PlayerBulletScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  SceneObject& thing = contact.sceneObject();
  // The collider's shape tells head from body: a box pays 25 diamonds, a capsule 10, and the
  // damage passed on is the same. Another shape does nothing to an enemy, yet the bullet is spent.
  if (contact.shape == ColliderShape::Box)
    HitEnemy(thing, damage, "headshot", kHeadshotDiamonds);
  else if (contact.shape == ColliderShape::Capsule)
    HitEnemy(thing, damage, "non-headshot", kBodyDiamonds);
  HitProtection(thing);
}

void PlayerKnifeScript::OnCreate() {
  // The base version finds `body`, which Initialize needs to set the velocity, so this call must
  // stay.
  SpinningKnife::OnCreate();
  MainCamera(world(), mainCamera);
}

void PlayerKnifeScript::Initialize(Vector3 direction, float knifeDamage, float knifeSpeed) {
  damage = knifeDamage;
  if (body) body->SetVelocity(direction * knifeSpeed);
}

void PlayerKnifeScript::OnContact(const Contact& contact) {
  if (!Spend()) return;
  // Only enemies are affected. Cover or a wall just ends the knife.
  HitEnemy(contact.sceneObject(), damage, "knife", kDiamonds);
}

void KnifeInitialize::OnEnabled() {
  const Camera* camera = MainCamera(world(), mainCamera);
  // (0.5, 0.5) is the middle of the view, so the knife flies parallel to the aim but starts at the
  // hand. Without a camera the spawner's own facing is used.
  const Vector3 direction = camera ? camera->RayThroughViewport({0.5f, 0.5f, 0}).direction : transform().forward();
  SceneObject* k = world().Spawn(knife, transform().position(), Quaternion::Euler(0, 90, 0));
  if (!k) return;
  if (auto* script = k->FindComponent<PlayerKnifeScript>()) script->Initialize(direction, kDamage, kSpeed);
}

void GrenadeInitialize::OnEnabled() {
  SceneObject* g = world().Spawn(grenade, transform().position());
  if (!g) return;
  if (auto* script = g->FindComponent<GrenadeExplosion>()) script->grenadePosition = player;
  // This timer starts at the throw and does not depend on whether the grenade has gone off.
  world().Destroy(*g, kLifetime);
}

void GrenadeExplosion::Detonate() {
  // The grenade is not destroyed here. While its blast lives, Blast() returns that same one
  // instead of making a second.
  if (SceneObject* blast = Blast()) world().Destroy(*blast, kBlastLifetime);
}

void PlayerBlast::OnTriggerEntry(Collider& other) { HitEnemy(other.sceneObject(), kDamage, kind_, diamonds_); }

// The member pointer names the hub clip that Blast::OnStart plays, so the hub is read only when
// the blast starts.
explosion::explosion() : PlayerBlast(&GameManager::ExplosionGrenade, "grenade", kDiamonds) {}
BazookaExplosion::BazookaExplosion() : PlayerBlast(&GameManager::ExplosionBazooka, "bazooka", kDiamonds) {}

void Missile::LaunchMissile() {
  const Camera* camera = MainCamera(world(), mainCamera);
  const Vector3 view = camera ? camera->transform().forward() : transform().forward();
  // With a view along (0, 0, 1) and speed 20 the velocity is (0, 0, 20). The missile is then
  // turned to face the way it flies, replacing its spawn rotation.
  const Vector3 velocity = view * static_cast<float>(speed);
  if (body) body->SetVelocity(velocity);
  transform().SetRotation(Quaternion::Facing(velocity));
}

}  // namespace brakmoor
