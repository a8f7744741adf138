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
#include "scenes/scenes.h"

namespace brakmoor {
namespace {

// Defines the templates for what a match avatar fires or throws, and fits the avatar itself with
// its weapons. Each template is known by a name: AddMatchWeapons gives these names to the attack
// component and the hand holders, and RegisterMatchProjectileTemplates ties the same names to the
// builders. Grenades and missiles in turn carry the name of their blast, so a shot leads to its
// explosion through the catalog too. AddMatchWeapons works on an avatar whose body, camera, hand
// and widgets are already made, and finishes by giving the health component references to what it
// added.
constexpr const char* kBullet = "MatchBullet";
constexpr const char* kKnife = "MatchKnife";
constexpr const char* kGrenade = "MatchGrenade";
constexpr const char* kGrenadeBlast = "MatchGrenadeBlast";
constexpr const char* kMissile = "MatchMissile";
constexpr const char* kMissileBlast = "MatchMissileBlast";

constexpr Color kActiveBackground{0.85f, 0.55f, 0.1f, 0.9f};
constexpr Color kInactiveBackground{0.1f, 0.1f, 0.1f, 0.6f};
constexpr Color kActiveImage{1, 1, 1, 1};
constexpr Color kInactiveImage{0.55f, 0.55f, 0.55f, 1};

// Gravity is the choice that sets the throws apart: the grenade falls in an arc, while the knife
// and the missile are not pulled down.
PhysicsBody& Body(SceneObject& o, float mass, bool gravity) {
  auto& b = o.Attach<PhysicsBody>();
  b.mass = mass;
  b.useGravity = gravity;
  return b;
}

SoundSource& Sfx(SceneObject& o) {
  auto& s = o.Attach<SoundSource>();
  s.mixerGroup = "SFX";
  s.spatialBlend = 1;
  return s;
}

// Gets a look and a script but no volume and no body, unlike the knife, grenade and missile.
SceneObject& Bullet(World& w) {
  SceneObject& o = w.CreateObject(kBullet);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.03f, 0.03f, 0.2f}, Color{1, 0.85f, 0.3f, 1}).surface =
      MeshSurface::Glow;
  o.Attach<EffectLook>(EffectKind::Tracer, Color{1, 0.9f, 0.5f, 0.8f}, 2.5f, 0.08f);
  o.Attach<MultiPlayerBulletScript>();
  return o;
}

SceneObject& Knife(World& w) {
  SceneObject& o = w.CreateObject(kKnife);
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.3f, 0.02f, 0.05f}, Color{0.75f, 0.75f, 0.8f, 1});
  // The trigger reaches past the blade: half the blade's length is 0.15, so a radius of 0.2
  // encloses the whole box.
  o.Attach<SphereVolume>(0.2f).isTrigger = true;
  Body(o, 0.2f, false);
  o.Attach<MultiPlayerKnifeScript>();
  return o;
}

SceneObject& Grenade(World& w) {
  SceneObject& o = w.CreateObject(kGrenade);
  o.Attach<PrimitiveMesh>(MeshShape::Sphere, Vector3{0.16f, 0.16f, 0.16f}, Color{0.2f, 0.35f, 0.15f, 1});
  // Half of the 0.16 mesh size, so the solid ball and the visible one coincide; change the two
  // together.
  o.Attach<SphereVolume>(0.08f);
  Body(o, 0.4f, true);
  Sfx(o);
  o.Attach<MultiPlayerGrenadeCollision>().explosion = kGrenadeBlast;
  return o;
}

SceneObject& Missile(World& w) {
  SceneObject& o = w.CreateObject(kMissile);
  o.SetTag("Missile");
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.16f, 0.16f, 0.6f}, Color{0.3f, 0.3f, 0.25f, 1});
  o.Attach<EffectLook>(EffectKind::Trail, Color{0.8f, 0.8f, 0.78f, 0.6f}, 2.5f, 0.2f);
  // Matches the visible box: radius 0.08 is half its 0.16 width, and the 0.6 length runs along Z
  // like the mesh.
  o.Attach<CapsuleVolume>(0.08f, 0.6f, Vector3{}, Axis::Z);
  // With rotation frozen, a contact cannot turn the missile off its heading.
  Body(o, 2, false).freezeRotation = true;
  o.Attach<MultiPlayerMissileScript>().explosion = kMissileBlast;
  return o;
}

// Builds either blast; B is the script that handles it and must have an explosionAudioSource
// member. One radius drives everything: for the grenade's 3 the flash is 6 across, the sparks get
// 3 and the trigger volume has radius 3, so look and reach scale together.
template <class B>
SceneObject& MatchBlastOf(World& w, const char* name, float radius, Color colour) {
  SceneObject& o = w.CreateObject(name);
  o.Attach<EffectLook>(EffectKind::Flash, colour, 2 * radius, 0.45f);
  o.Attach<EffectLook>(EffectKind::Sparks, Color{1, 0.85f, 0.4f, 1}, radius, 0.6f);
  o.Attach<SphereVolume>(radius).isTrigger = true;
  auto& sound = Sfx(o);
  // The sound source has to exist before the script, which is handed a reference to it.
  o.Attach<B>().explosionAudioSource = Ref<SoundSource>(sound);
  return o;
}

}  // namespace

// Dereferences the avatar, hand, hand models, camera, widgets, movement, leave button and health
// in p without checking them, so the caller must fill these in first.
void AddMatchWeapons(MatchAvatarParts& p) {
  SceneObject& avatar = *p.avatar;
  World& world = avatar.world();
  const GamePlayWidgets& w = p.widgets;

  // The weapon slots sit on the avatar itself: calls through the avatar reach them.
  SceneObject& models = world.CreateObject("WeaponManager", &avatar);
  // The model objects hang under the child object, while the lists of them belong to the component
  // on the avatar.
  auto& weapons = avatar.Attach<MultiPlayerWeaponManager>();
  BuildRifles(models, *p.hand, weapons);
  BuildConsumables(models, *p.hand, weapons);

  // The holders sit on the hand models themselves, not on separate spawner objects as in the
  // single-player character.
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
  // Finds the picture on the same object as a control, so a button or the fire pad can be passed
  // alike.
  auto image = [](Component* c) { return Ref<Image>(c->sceneObject().FindComponent<Image>()); };
  // Letter case matters here: Bullet is the fire control's image, while bullet above is the
  // template name. Missile is a template name despite its capital.
  attack.Bullet = image(w.fire);
  attack.Crouch = image(w.crouch);
  attack.Sprint = image(w.sprint);
  attack.Knife = image(w.knife);
  attack.Grenade = image(w.grenade);
  attack.KnifeAmount = Ref<Label>(w.knifeAmount);
  attack.GrenadeAmount = Ref<Label>(w.grenadeAmount);
  // Slot 3 is the bazooka and has only an amount wired; slots 0 to 2 are the three weapons, each
  // with an amount and a clip size.
  attack.BazookaAmount = Ref<Label>(w.slots[3].amount);
  attack.FirstWeaponAmountText = Ref<Label>(w.slots[0].amount);
  attack.FirstWeaponClipSizeText = Ref<Label>(w.slots[0].clipSize);
  attack.SecondWeaponAmountText = Ref<Label>(w.slots[1].amount);
  attack.SecondWeaponClipSizeText = Ref<Label>(w.slots[1].clipSize);
  attack.ThirdWeaponAmountText = Ref<Label>(w.slots[2].amount);
  attack.ThirdWeaponClipSizeText = Ref<Label>(w.slots[2].clipSize);
  Ref<Component> a(attack);
  // Fire needs both the press and the release, so it is wired by hand instead of through
  // BindClick. The captured reference is tested on each event because the control may outlive the
  // attack component.
  w.fire->pressActions.Add([a] {
    if (a) a->CallByName("BulletPressedDown");
  });
  w.fire->releaseActions.Add([a] {
    if (a) a->CallByName("BulletPressedUp");
  });
  BindClick(*w.knife, attack, "KnifeClick");
  BindClick(*w.grenade, attack, "GrenadeClick");

  auto& ui = avatar.Attach<MultiPlayerUI>();
  ui.ActiveBackground = kActiveBackground;
  ui.InactiveBackground = kInactiveBackground;
  ui.ActiveImage = kActiveImage;
  ui.InactiveImage = kInactiveImage;
  // The position in Item is the slot number, which must agree with the index the buttons pass
  // below.
  for (const auto& s : w.slots)
    ui.weaponUI.Item.push_back({Ref<Image>(s.background), Ref<Image>(s.frame), Ref<Image>(s.image),
                                Ref<Label>(s.clipSize), Ref<Label>(s.amount)});
  ui.PlayerInRoom = Ref<Label>(p.playerInRoom);
  ui.PlayerTeamText = Ref<Label>(p.teamText);
  for (std::int32_t i = 0; i < 4; ++i)
    BindClick(*w.slots[static_cast<std::size_t>(i)].button, ui, "TriggerChangeWeapon", {i});
  // A second binding on the bazooka slot's button: besides changing the weapon, a click also
  // reaches the movement component.
  BindClick(*w.slots[3].button, *p.movement, "StandForBazookaFire");
  BindClick(*p.leave, ui, "LeaveRoom");

  // Done last because these three components are created in this function, after the health
  // component.
  p.health->playerAttack = Ref<Component>(attack);
  p.health->playerUI = Ref<Component>(ui);
  p.health->weaponManager = Ref<Component>(weapons);
}

void RegisterMatchProjectileTemplates(Catalog& catalog) {
  catalog.AddTemplate(kBullet, Bullet);
  catalog.AddTemplate(kKnife, Knife);
  catalog.AddTemplate(kGrenade, Grenade);
  catalog.AddTemplate(kMissile, Missile);
  catalog.AddTemplate(kGrenadeBlast, [](World& w) -> SceneObject& {
    // The lambdas supply what the shared builder needs beyond the world: name, radius and colour.
    return MatchBlastOf<MultiPlayerGrenadeExplosion>(w, kGrenadeBlast, 3, {1, 0.6f, 0.2f, 0.5f});
  });
  catalog.AddTemplate(kMissileBlast, [](World& w) -> SceneObject& {
    return MatchBlastOf<MultiPlayerBazookaExplosion>(w, kMissileBlast, 3.5f, {1, 0.45f, 0.1f, 0.55f});
  });
}

}  // namespace brakmoor
