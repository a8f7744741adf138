// The weapons and controls of a match avatar, and the match's shots, throws and blasts.

#include <string>

#include "multiplayer/match/match_projectiles.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_attack.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_ui.h"
#include "multiplayer/match/multi_player_weapon_manager.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/world.h"
#include "scenes/match_avatar.h"
#include "scenes/projectile_looks.h"
#include "scenes/scenes.h"

namespace brakmoor {
namespace {

// Builds the projectiles and blasts of a match and equips a match avatar with the components that
// use them. RegisterMatchProjectileTemplates ties each name below to a builder, while
// AddMatchWeapons stores names, not objects, in the avatar's attack and throw components. The
// grenade and the missile in turn carry the names of their blasts, so a name must be the same at
// both ends of each link. AddMatchWeapons relies on the avatar, its hand, camera, widgets,
// movement and health being there already, and joins the new components to them.
constexpr const char* kBullet = "MatchBullet";
constexpr const char* kKnife = "MatchKnife";
constexpr const char* kGrenade = "MatchGrenade";
constexpr const char* kGrenadeBlast = "MatchGrenadeBlast";
constexpr const char* kMissile = "MatchMissile";
constexpr const char* kMissileBlast = "MatchMissileBlast";

SceneObject& Bullet(World& w) {
  SceneObject& o = w.CreateObject(kBullet);
  BulletLook(o, {1, 0.85f, 0.3f, 1}, {1, 0.9f, 0.5f, 0.8f});  // it flies by code, with no body
  o.Attach<MultiPlayerBulletScript>();
  return o;
}

SceneObject& Knife(World& w) {
  SceneObject& o = w.CreateObject(kKnife);
  KnifeLook(o, {0.75f, 0.75f, 0.8f, 1});
  o.Attach<SphereVolume>(0.2f).isTrigger = true;
  ProjectileBody(o, 0.2f, false);
  o.Attach<MultiPlayerKnifeScript>();
  return o;
}

SceneObject& Grenade(World& w) {
  SceneObject& o = w.CreateObject(kGrenade);
  GrenadeLook(o, {0.2f, 0.35f, 0.15f, 1});
  o.Attach<SphereVolume>(0.08f);
  ProjectileBody(o, 0.4f, true);
  EffectSound(o);
  o.Attach<MultiPlayerGrenadeCollision>().explosion = kGrenadeBlast;
  return o;
}

SceneObject& Missile(World& w) {
  SceneObject& o = w.CreateObject(kMissile);
  o.SetTag("Missile");
  MissileLook(o, {0.3f, 0.3f, 0.25f, 1});
  ProjectileBody(o, 2, false, true);
  o.Attach<MultiPlayerMissileScript>().explosion = kMissileBlast;
  return o;
}

// B is the blast's script and needs an explosionAudioSource member that takes a Ref<SoundSource>;
// a type without one does not compile.
template <class B>
SceneObject& MatchBlastOf(World& w, const char* name, float radius, Color colour) {
  SceneObject& o = w.CreateObject(name);
  SoundSource& sound = BlastLook(o, radius, colour);
  o.Attach<B>().explosionAudioSource = Ref<SoundSource>(sound);
  return o;
}

}  // namespace

void AddMatchWeapons(MatchAvatarParts& p) {
  SceneObject& avatar = *p.avatar;
  World& world = avatar.world();
  const GamePlayWidgets& w = p.widgets;

  // The weapon slots sit on the avatar itself: calls through the avatar reach them.
  SceneObject& models = world.CreateObject("WeaponManager", &avatar);
  // The component goes on before the models are built, because BuildRifles and BuildConsumables
  // append to its weapons and consumables lists. The models themselves hang under the child
  // object.
  auto& weapons = avatar.Attach<MultiPlayerWeaponManager>();
  BuildRifles(models, *p.hand, weapons);
  BuildConsumables(models, *p.hand, weapons);

  auto& knifeHolder = p.handKnife->Attach<MultiPlayerKnifeInitializer>();
  knifeHolder.knife = kKnife;
  knifeHolder.mainCam = Ref<SceneObject>(p.camera);
  knifeHolder.player = Ref<SceneObject>(avatar);
  auto& grenadeHolder = p.handGrenade->Attach<MultiPlayerGrenadeInitializer>();
  grenadeHolder.grenade = kGrenade;
  grenadeHolder.player = Ref<SceneObject>(avatar);

  auto& attack = avatar.Attach<MultiPlayerAttack>();
  attack.mainCam = Ref<Camera>(p.camera->FindComponent<Camera>());
  attack.MuzzleFlash = kMuzzleFlashTemplate;
  attack.bullet = kBullet;
  attack.Missile = kMissile;
  auto& ui = avatar.Attach<MultiPlayerUI>();
  // attack and ui must both be attached by now. The slot buttons call the named operation on ui,
  // and movement is the stance that the bazooka slot stands up.
  WireWeaponControls(w, attack, ui, "TriggerChangeWeapon", *p.movement);
  ui.PlayerInRoom = Ref<Label>(p.playerInRoom);
  ui.PlayerTeamText = Ref<Label>(p.teamText);
  BindClick(*p.leave, ui, "LeaveRoom");

  // Health was made before the weapons, so its references to them are filled in last.
  p.health->playerAttack = Ref<Component>(attack);
  p.health->playerUI = Ref<Component>(ui);
  p.health->weaponManager = Ref<Component>(weapons);
}

void RegisterMatchProjectileTemplates(Catalog& catalog) {
  catalog.AddTemplate(kBullet, Bullet);
  catalog.AddTemplate(kKnife, Knife);
  catalog.AddTemplate(kGrenade, Grenade);
  catalog.AddTemplate(kMissile, Missile);
  // The blasts need lambdas because MatchBlastOf takes more than a World. The written return type
  // matters: a deduced one would drop the reference and try to return a SceneObject by value.
  catalog.AddTemplate(kGrenadeBlast, [](World& w) -> SceneObject& {
    return MatchBlastOf<MultiPlayerGrenadeExplosion>(w, kGrenadeBlast, 3, {1, 0.6f, 0.2f, 0.5f});
  });
  catalog.AddTemplate(kMissileBlast, [](World& w) -> SceneObject& {
    return MatchBlastOf<MultiPlayerBazookaExplosion>(w, kMissileBlast, 3.5f, {1, 0.45f, 0.1f, 0.55f});
  });
}

}  // namespace brakmoor
