// What the enemies' weapons make (bullets, knives, grenades, missiles and their blast), the
// blasts of the player's grenades and missiles, and the destructible cover.

#include "combat/projectiles/bazooka_explosion.h"
#include "combat/projectiles/bullet_script.h"
#include "combat/projectiles/destroy_protection.h"
#include "combat/projectiles/enemy_explosion.h"
#include "combat/projectiles/enemy_grenade_script.h"
#include "combat/projectiles/enemy_knife_script.h"
#include "combat/projectiles/enemy_missile.h"
#include "combat/projectiles/explosion.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/primitive_mesh.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"
#include "scenes/projectile_looks.h"

namespace brakmoor {

namespace {

// Builds the enemies' projectiles, the three blasts and the cover, and hands the catalog one
// builder for each. A builder creates its object under its own template name, gives it a shape,
// and attaches the script that drives it. Grenade and missile do not hold a blast but the name of
// its template, so the blast must be registered under that same name.
constexpr float kEnemyBlastRadius = 2.5f;
constexpr float kPlayerGrenadeBlastRadius = 3;
constexpr float kPlayerMissileBlastRadius = 3.5f;
// Reach of the trigger that sets the grenade off, measured from its centre: 0.25, so 0.5 across.
constexpr float kGrenadeTouchRadius = 0.25f;

// Enemy projectiles do not turn as they fly.
PhysicsBody& Body(SceneObject& o, float mass, bool gravity) { return ProjectileBody(o, mass, gravity, true); }

SceneObject& EnemyBullet(World& w) {
  SceneObject& o = w.CreateObject(kEnemyBulletTemplate);
  BulletLook(o, {1, 0.45f, 0.2f, 1}, {1, 0.5f, 0.25f, 0.8f});
  o.Attach<SphereVolume>(0.05f);
  // Gravity is off, so the bullet is not pulled down on its way.
  Body(o, 0.01f, false);
  o.Attach<BulletScript>();
  return o;
}

SceneObject& EnemyKnife(World& w) {
  SceneObject& o = w.CreateObject(kEnemyKnifeTemplate);
  KnifeLook(o, {0.6f, 0.6f, 0.65f, 1});
  // A flat box, 0.3 along x and only 0.02 high, in place of the exact outline of the knife.
  o.Attach<BoxVolume>(Vector3{0.3f, 0.02f, 0.05f});
  Body(o, 0.2f, false);
  o.Attach<EnemyKnifeScript>();
  return o;
}

SceneObject& EnemyGrenade(World& w) {
  SceneObject& o = w.CreateObject(kEnemyGrenadeTemplate);
  GrenadeLook(o, {0.3f, 0.3f, 0.15f, 1});
  // Only a trigger: the grenade flies through enemies and goes off at anything else.
  o.Attach<SphereVolume>(kGrenadeTouchRadius).isTrigger = true;
  // The only projectile here with gravity on: the grenade falls in an arc, while bullet, knife and
  // missile are not pulled down.
  Body(o, 0.4f, true);
  EffectSound(o);
  o.Attach<EnemyGrenadeScript>().explosion = kEnemyBlastTemplate;
  return o;
}

SceneObject& EnemyMissileTemplate(World& w) {
  SceneObject& o = w.CreateObject(kEnemyMissileTemplate);
  MissileLook(o, {0.35f, 0.25f, 0.2f, 1});
  Body(o, 2, false);
  // The same blast template as the grenade's, so a change to kEnemyBlastRadius alters both.
  o.Attach<EnemyMissile>().explosion = kEnemyBlastTemplate;
  return o;
}

// B is the script that tells one blast from another. It is attached without arguments; the radius
// and colour are passed to BlastLook alone.
template <class B>
SceneObject& BlastOf(World& w, const char* name, float radius, Color colour) {
  SceneObject& o = w.CreateObject(name);
  BlastLook(o, radius, colour);
  o.Attach<B>();
  return o;
}

SceneObject& EnemyBlast(World& w) {
  return BlastOf<EnemyExplosion>(w, kEnemyBlastTemplate, kEnemyBlastRadius, {1, 0.5f, 0.1f, 0.5f});
}
SceneObject& PlayerGrenadeBlast(World& w) {
  return BlastOf<explosion>(w, kPlayerGrenadeBlastTemplate, kPlayerGrenadeBlastRadius, {1, 0.6f, 0.2f, 0.5f});
}
SceneObject& PlayerMissileBlast(World& w) {
  return BlastOf<BazookaExplosion>(w, kPlayerMissileBlastTemplate, kPlayerMissileBlastRadius, {1, 0.4f, 0.1f, 0.5f});
}

SceneObject& Protection(World& w) {
  SceneObject& o = w.CreateObject(kProtectionTemplate);
  o.SetTag("Protection");
  const Vector3 size{2, 1.2f, 0.5f};
  // Lifting the box by half its height puts the object's origin at the base: with a height of 1.2
  // the centre is at 0.6 and the box spans 0 to 1.2. The mesh below takes the same size and
  // offset, so what is seen and what is hit coincide.
  o.Attach<BoxVolume>(size, Vector3{0, size.y / 2, 0});
  o.Attach<PrimitiveMesh>(MeshShape::Box, size, Color{0.45f, 0.4f, 0.3f, 1}, Vector3{0, size.y / 2, 0});
  o.Attach<DestroyProtection>();
  return o;
}

}  // namespace

// Each name must be paired with the builder that creates its object under that name.
// RegisterEnemyTemplates calls this, so registering the enemies also registers what they fire.
void RegisterEnemyProjectileTemplates(Catalog& catalog) {
  catalog.AddTemplate(kEnemyBulletTemplate, EnemyBullet);
  catalog.AddTemplate(kEnemyKnifeTemplate, EnemyKnife);
  catalog.AddTemplate(kEnemyGrenadeTemplate, EnemyGrenade);
  catalog.AddTemplate(kEnemyMissileTemplate, EnemyMissileTemplate);
  catalog.AddTemplate(kEnemyBlastTemplate, EnemyBlast);
  catalog.AddTemplate(kProtectionTemplate, Protection);
  catalog.AddTemplate(kPlayerGrenadeBlastTemplate, PlayerGrenadeBlast);
  catalog.AddTemplate(kPlayerMissileBlastTemplate, PlayerMissileBlast);
}

}  // namespace brakmoor
