// The short-lived objects the player's weapons make: bullets, muzzle flashes, knives,
// grenades and missiles.

#include "combat/projectiles/destroy_muzzle_flash.h"
#include "combat/projectiles/grenade_explosion.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "combat/projectiles/player_knife_script.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/render/figure.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"
#include "scenes/projectile_looks.h"
#include "scenes/scenes.h"

namespace brakmoor {

namespace {

SceneObject& PlayerBullet(World& w) {
  SceneObject& o = w.CreateObject(kPlayerBulletTemplate);
  BulletLook(o, {1, 0.85f, 0.3f, 1}, {1, 0.9f, 0.5f, 0.8f});
  // BulletLook adds no volume, so the bullet brings its own here.
  o.Attach<SphereVolume>(0.05f);
  // Without gravity and with rotation frozen, physics neither drops the bullet nor turns its long
  // slug aside.
  ProjectileBody(o, 0.01f, false, true);
  o.Attach<PlayerBulletScript>();
  return o;
}

SceneObject& MuzzleFlash(World& w) {
  SceneObject& o = w.CreateObject(kMuzzleFlashTemplate);
  o.Attach<EffectLook>(EffectKind::Flash, Color{1, 0.85f, 0.45f, 1}, 0.45f, 0.09f);  // a bright burst, gone in a blink
  o.Attach<DestroyMuzzleFlash>();
  return o;
}

SceneObject& PlayerKnife(World& w) {
  SceneObject& o = w.CreateObject(kPlayerKnifeTemplate);
  KnifeLook(o, {0.75f, 0.75f, 0.8f, 1});
  // The same size as the mesh in KnifeLook; change one and the other must follow.
  o.Attach<BoxVolume>(Vector3{0.3f, 0.02f, 0.05f});
  ProjectileBody(o, 0.2f, false);
  o.Attach<PlayerKnifeScript>();
  return o;
}

SceneObject& PlayerGrenade(World& w) {
  SceneObject& o = w.CreateObject(kPlayerGrenadeTemplate);
  GrenadeLook(o, {0.2f, 0.35f, 0.15f, 1});
  // Half of the 0.16 shell, so the solid volume fits the visible ball, while the wider trigger
  // below is entered before the shell itself is touched.
  o.Attach<SphereVolume>(0.08f);
  o.Attach<SphereVolume>(0.25f).isTrigger = true;  // what sets it off
  ProjectileBody(o, 0.4f, true);
  EffectSound(o);
  // The blast is a template of its own, and RegisterProjectileTemplates does not add it, so the
  // catalog must get it from another registration.
  o.Attach<GrenadeExplosion>().explosion = kPlayerGrenadeBlastTemplate;
  return o;
}

SceneObject& PlayerMissile(World& w) {
  SceneObject& o = w.CreateObject(kPlayerMissileTemplate);
  // This look already carries the capsule volume, so none is added here.
  MissileLook(o, {0.3f, 0.3f, 0.25f, 1});
  ProjectileBody(o, 2, false, true);
  o.Attach<Missile>().explosion = kPlayerMissileBlastTemplate;
  return o;
}

}  // namespace

// Hands over the builder functions without running them. Each constant appears twice, here and in
// its builder's CreateObject call, and the two must stay paired.
void RegisterProjectileTemplates(Catalog& catalog) {
  catalog.AddTemplate(kPlayerBulletTemplate, PlayerBullet);
  catalog.AddTemplate(kMuzzleFlashTemplate, MuzzleFlash);
  catalog.AddTemplate(kPlayerKnifeTemplate, PlayerKnife);
  catalog.AddTemplate(kPlayerGrenadeTemplate, PlayerGrenade);
  catalog.AddTemplate(kPlayerMissileTemplate, PlayerMissile);
}

}  // namespace brakmoor
