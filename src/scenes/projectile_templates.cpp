// The short-lived objects the player's weapons make: bullets, muzzle flashes, knives,
// grenades and missiles.

#include "combat/projectiles/destroy_muzzle_flash.h"
#include "combat/projectiles/grenade_explosion.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "combat/projectiles/player_knife_script.h"
#include "platform/audio/sound_source.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"
#include "scenes/scenes.h"

namespace brakmoor {

namespace {

// Returns the body so that a builder can set one more field in the same expression, as the bullet
// and the missile do with freezeRotation.
PhysicsBody& Body(SceneObject& o, float mass, bool gravity) {
  auto& b = o.Attach<PhysicsBody>();
  b.mass = mass;
  b.useGravity = gravity;
  return b;
}

SceneObject& PlayerBullet(World& w) {
  SceneObject& o = w.CreateObject(kPlayerBulletTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.03f, 0.03f, 0.2f}, Color{1, 0.85f, 0.3f, 1}).surface =
      MeshSurface::Glow;
  o.Attach<EffectLook>(EffectKind::Tracer, Color{1, 0.9f, 0.5f, 0.8f}, 2.5f, 0.08f);
  // The radius of 0.05 is over three times the mesh's half width of 0.015, so the bullet touches
  // things slightly to the side of what is drawn.
  o.Attach<SphereVolume>(0.05f);
  // Without gravity the bullet does not drop, and with rotation frozen a contact cannot turn the
  // long box.
  Body(o, 0.01f, false).freezeRotation = true;
  o.Attach<PlayerBulletScript>();
  return o;
}

// Has neither a volume nor a physics body: a flash is just a look plus the DestroyMuzzleFlash
// component.
SceneObject& MuzzleFlash(World& w) {
  SceneObject& o = w.CreateObject(kMuzzleFlashTemplate);
  o.Attach<EffectLook>(EffectKind::Flash, Color{1, 0.75f, 0.25f, 0.9f}, 0.3f, 0.06f);
  o.Attach<DestroyMuzzleFlash>();
  return o;
}

SceneObject& PlayerKnife(World& w) {
  SceneObject& o = w.CreateObject(kPlayerKnifeTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.3f, 0.02f, 0.05f}, Color{0.75f, 0.75f, 0.8f, 1});
  // Same size as the mesh above; change the two together.
  o.Attach<BoxVolume>(Vector3{0.3f, 0.02f, 0.05f});
  Body(o, 0.2f, false);
  o.Attach<PlayerKnifeScript>();
  return o;
}

SceneObject& PlayerGrenade(World& w) {
  SceneObject& o = w.CreateObject(kPlayerGrenadeTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Sphere, Vector3{0.16f, 0.16f, 0.16f}, Color{0.2f, 0.35f, 0.15f, 1});
  // Half the mesh's 0.16 width, so the solid volume fits the drawn ball; the trigger below reaches
  // 0.17 beyond that surface.
  o.Attach<SphereVolume>(0.08f);
  o.Attach<SphereVolume>(0.25f).isTrigger = true;  // what sets it off
  Body(o, 0.4f, true);
  auto& sound = o.Attach<SoundSource>();
  sound.mixerGroup = "SFX";
  sound.spatialBlend = 1;
  o.Attach<GrenadeExplosion>().explosion = kPlayerGrenadeBlastTemplate;
  return o;
}

SceneObject& PlayerMissile(World& w) {
  SceneObject& o = w.CreateObject(kPlayerMissileTemplate);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.16f, 0.16f, 0.6f}, Color{0.3f, 0.3f, 0.25f, 1});
  o.Attach<EffectLook>(EffectKind::Trail, Color{0.8f, 0.8f, 0.78f, 0.6f}, 2.5f, 0.2f);
  // The 0.08 is half the mesh's width and the 0.6 its length, with Axis::Z laying the capsule
  // along the long side.
  o.Attach<CapsuleVolume>(0.08f, 0.6f, Vector3{}, Axis::Z);
  Body(o, 2, false).freezeRotation = true;
  o.Attach<Missile>().explosion = kPlayerMissileBlastTemplate;
  return o;
}

}  // namespace

// Each builder is registered under the same constant that it passes to CreateObject, so an
// object's name matches its catalog key.
void RegisterProjectileTemplates(Catalog& catalog) {
  catalog.AddTemplate(kPlayerBulletTemplate, PlayerBullet);
  catalog.AddTemplate(kMuzzleFlashTemplate, MuzzleFlash);
  catalog.AddTemplate(kPlayerKnifeTemplate, PlayerKnife);
  catalog.AddTemplate(kPlayerGrenadeTemplate, PlayerGrenade);
  catalog.AddTemplate(kPlayerMissileTemplate, PlayerMissile);
}

}  // namespace brakmoor
