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
#include "platform/audio/sound_source.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"

namespace brakmoor {

namespace {

// Builds each projectile, blast or piece of cover as one object in the given world, attaching its
// look, collider and script. RegisterEnemyProjectileTemplates files every builder under the same
// name the builder gives its object. The grenade and the missile refer to their blast by template
// name only, so that name has to be registered before one of them goes off. The builders keep no
// state between calls.
constexpr float kEnemyBlastRadius = 2.5f;
constexpr float kPlayerGrenadeBlastRadius = 3;
constexpr float kPlayerMissileBlastRadius = 3.5f;
// Reaches past the drawn grenade, whose size is 0.16, so contact is noticed slightly before the
// visible shape touches.
constexpr float kGrenadeTouchRadius = 0.25f;

// Rotation is frozen so that a collision cannot set the projectile tumbling; it keeps the heading
// it was given. Of the projectiles here, only the grenade asks for gravity.
PhysicsBody& Body(SceneObject& o, float mass, bool gravity) {
  auto& b = o.Attach<PhysicsBody>();
  b.mass = mass;
  b.useGravity = gravity;
  b.freezeRotation = true;
  return b;
}

SoundSource& Sfx(SceneObject& o) {
  auto& s = o.Attach<SoundSource>();
  s.mixerGroup = "SFX";
  s.spatialBlend = 1;
  return s;
}

SceneObject& EnemyBullet(World& w) {
  SceneObject& o = w.CreateObject(kEnemyBulletTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.03f, 0.03f, 0.2f}, Color{1, 0.45f, 0.2f, 1}).surface =
      MeshSurface::Glow;
  o.Attach<EffectLook>(EffectKind::Tracer, Color{1, 0.5f, 0.25f, 0.8f}, 2.5f, 0.08f);
  o.Attach<SphereVolume>(0.05f);
  Body(o, 0.01f, false);
  o.Attach<BulletScript>();
  return o;
}

// The collider has the same size as the drawn blade, so a change to one needs the same change to
// the other.
SceneObject& EnemyKnife(World& w) {
  SceneObject& o = w.CreateObject(kEnemyKnifeTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.3f, 0.02f, 0.05f}, Color{0.6f, 0.6f, 0.65f, 1});
  o.Attach<BoxVolume>(Vector3{0.3f, 0.02f, 0.05f});
  Body(o, 0.2f, false);
  o.Attach<EnemyKnifeScript>();
  return o;
}

SceneObject& EnemyGrenade(World& w) {
  SceneObject& o = w.CreateObject(kEnemyGrenadeTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Sphere, Vector3{0.16f, 0.16f, 0.16f}, Color{0.3f, 0.3f, 0.15f, 1});
  // Only a trigger: the grenade flies through enemies and goes off at anything else.
  o.Attach<SphereVolume>(kGrenadeTouchRadius).isTrigger = true;
  Body(o, 0.4f, true);
  Sfx(o);
  o.Attach<EnemyGrenadeScript>().explosion = kEnemyBlastTemplate;
  return o;
}

SceneObject& EnemyMissileTemplate(World& w) {
  SceneObject& o = w.CreateObject(kEnemyMissileTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.16f, 0.16f, 0.6f}, Color{0.35f, 0.25f, 0.2f, 1});
  o.Attach<EffectLook>(EffectKind::Trail, Color{0.8f, 0.8f, 0.78f, 0.6f}, 2.5f, 0.2f);
  // The capsule lies along Z like the drawn box: radius 0.08 is half the box's 0.16 width, and 0.6
  // is its length.
  o.Attach<CapsuleVolume>(0.08f, 0.6f, Vector3{}, Axis::Z);
  Body(o, 2, false);
  o.Attach<EnemyMissile>().explosion = kEnemyBlastTemplate;
  return o;
}

template <class B>
SceneObject& BlastOf(World& w, const char* name, float radius, Color colour) {
  SceneObject& o = w.CreateObject(name);
  // A flash that grows to the blast's reach and fades, and sparks flying out.
  o.Attach<EffectLook>(EffectKind::Flash, colour, 2 * radius, 0.45f);
  o.Attach<EffectLook>(EffectKind::Sparks, Color{1, 0.85f, 0.4f, 1}, radius, 0.6f);
  // A trigger, so the blast detects what it overlaps without pushing it away as a solid sphere
  // would.
  o.Attach<SphereVolume>(radius).isTrigger = true;
  Sfx(o);
  o.Attach<B>();
  return o;
}

SceneObject& EnemyBlast(World& w) {
  return BlastOf<EnemyExplosion>(w, kEnemyBlastTemplate, kEnemyBlastRadius, {1, 0.5f, 0.1f, 0.5f});
}
// The lower-case `explosion` here is the script class, not the `explosion` field that names a
// blast template on the enemy grenade and missile.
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
  // Collider and mesh are both raised by half the height, 0.6, so the cover spans 0 to 1.2 above
  // its origin and can be placed by its foot.
  o.Attach<BoxVolume>(size, Vector3{0, size.y / 2, 0});
  o.Attach<PrimitiveMesh>(MeshShape::Box, size, Color{0.45f, 0.4f, 0.3f, 1}, Vector3{0, size.y / 2, 0});
  o.Attach<DestroyProtection>();
  return o;
}

}  // namespace

// RegisterEnemyTemplates calls this, so registering the enemies also brings in what they fire and
// throw. The blasts of the player's weapons are registered here too.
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
