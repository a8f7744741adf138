// The four player characters: one builder, parameterised by character index. Each is tagged
// "Player" and carries its capsule, animation controller, sounds, movement and weapon
// components, the main camera behind it, the hands with their models and spawners, the 17
// rifle models and the consumable models, and its game-play interface.

#include <string>
#include <utility>
#include <vector>

#include "combat/player/camera_script.h"
#include "combat/player/hurt_indicator.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/projectiles/bazooka_initialize.h"
#include "combat/projectiles/grenade_initialize.h"
#include "combat/projectiles/knife_initialize.h"
#include "combat/weapons/consumable_state.h"
#include "combat/weapons/consumable_table.h"
#include "combat/weapons/player_attack.h"
#include "combat/weapons/player_ui.h"
#include "combat/weapons/rifle_state.h"
#include "combat/weapons/throw_release.h"
#include "combat/weapons/weapon_handler.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/world.h"
#include "scenes/model_parts.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {

namespace {

// The starting soldier, Swat, GasMask, SwatGuy: each its own colours and headgear.
constexpr FigureLook kLooks[4] = {
    {{0.33f, 0.4f, 0.2f, 1}, {0.28f, 0.3f, 0.18f, 1}, {0.8f, 0.65f, 0.5f, 1}, {0.3f, 0.36f, 0.2f, 1},
     {0.15f, 0.12f, 0.08f, 1}, Headgear::Helmet},
    {{0.1f, 0.12f, 0.22f, 1}, {0.12f, 0.13f, 0.2f, 1}, {0.7f, 0.55f, 0.42f, 1}, {0.08f, 0.08f, 0.1f, 1},
     {0.05f, 0.05f, 0.06f, 1}, Headgear::Helmet},
    {{0.36f, 0.36f, 0.33f, 1}, {0.3f, 0.3f, 0.28f, 1}, {0.75f, 0.6f, 0.48f, 1}, {0.2f, 0.22f, 0.2f, 1},
     {0.1f, 0.1f, 0.1f, 1}, Headgear::GasMask},
    {{0.07f, 0.07f, 0.08f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.55f, 0.4f, 0.3f, 1}, {0.35f, 0.08f, 0.08f, 1},
     {0.05f, 0.05f, 0.05f, 1}, Headgear::Cap},
};

// The poses of the character's animation states.
const std::vector<std::pair<std::string, FigurePose>> kPoses = {
    {"Idle", FigurePose::Idle},          {"Walk", FigurePose::Walk},
    {"Sprint", FigurePose::Sprint},      {"Crouch Idle", FigurePose::Crouch},
    {"Crouch Walk", FigurePose::CrouchWalk}, {"Bullet Fire", FigurePose::Fire},
    {"Crouch_Fire", FigurePose::CrouchFire}, {"Reload", FigurePose::Reload},
    {"KnifeThrow", FigurePose::Throw},   {"GrenadeThrow", FigurePose::Throw},
    {"BazookaFire", FigurePose::Fire},   {"ChangeWeapon", FigurePose::Reload},
    {"Death", FigurePose::Death},
};

// The capsule with this radius is 1.7 high and centred at 0.85, half its height, so its bottom
// rests at the character's origin.
constexpr float kCapsuleRadius = 0.35f;


// The rifles differ a little in length and shade, so a renderer tells them apart.
}  // namespace

// Appends one hidden model per rifle in index order, so in a list that starts empty the position
// in wm.weapons is the rifle index. A second call on the same manager would append a second set.
// RifleRowOf must have a row for each index below kRifleCount, since its result is dereferenced at
// once.
void BuildRifles(SceneObject& manager, SceneObject& hand, WeaponManager& wm) {
  for (int i = 0; i < kRifleCount; ++i) {
    const RifleRow& row = *RifleRowOf(i);
    // Length repeats every 7 rifles and shade every 5, and these share no factor, so a pair comes
    // back only after 35 rifles. Rifles 0 and 7 are both 0.6 long, but their shades are 0.12 and
    // 0.16.
    const float length = 0.6f + 0.025f * static_cast<float>(i % 7);
    const float shade = 0.12f + 0.02f * static_cast<float>(i % 5);
    SceneObject& model = Part(manager, std::string(row.name), {0, 0, 0.25f}, MeshShape::Box, {0.07f, 0.16f, length},
                             {shade, shade, shade, 1});
    AddRifleState(model, i);
    model.Attach<WeaponHandler>().hand = Ref<SceneObject>(hand);
    // The point sits 0.02 in front of the barrel end: for rifle 0, 0.6 / 2 + 0.02 = 0.32 from the
    // model's centre. Deriving it from the length keeps it clear of the longer models.
    Point(model, "StartPosition", {0, 0.04f, length / 2 + 0.02f});
    model.SetActive(false);
    wm.weapons.emplace_back(model);
  }
}

void BuildConsumables(SceneObject& manager, SceneObject& hand, WeaponManager& wm) {
  SceneObject& group = manager.world().CreateObject("Consumables", &manager);
  SceneObject& med = Part(group, "MedicineKit", {}, MeshShape::Box, {0.2f, 0.12f, 0.08f}, {0.8f, 0.1f, 0.1f, 1});
  med.Attach<medicineKitState>();
  SceneObject& knife = Part(group, "Knife", {}, MeshShape::Box, {0.03f, 0.03f, 0.25f}, {0.7f, 0.7f, 0.75f, 1});
  knife.Attach<knifeState>();
  SceneObject& grenade = Part(group, "Grenade", {}, MeshShape::Sphere, {0.16f, 0.16f, 0.16f}, {0.2f, 0.35f, 0.15f, 1});
  grenade.Attach<grenadeState>();
  SceneObject& bazooka =
      Part(group, "Bazooka", {0, 0.15f, 0}, MeshShape::Cylinder, {0.16f, 1.1f, 0.16f}, {0.25f, 0.3f, 0.2f, 1});
  bazooka.transform().SetLocalEulerAngles({90, 0, 0});  // the tube lies along the aim
  bazooka.Attach<bazookaState>();
  bazooka.Attach<BazookaInitialize>().missile = kPlayerMissileTemplate;
  bazooka.Attach<WeaponHandler>().hand = Ref<SceneObject>(hand);
  // Both points are children of the turned tube, so their y offset runs along its length. Half of
  // 1.1 is 0.55, which puts them 0.05 and 0.2 beyond the front end.
  Point(bazooka, "MuzzleFlashPosition", {0, 0.6f, 0});
  Point(bazooka, "startPosition", {0, 0.75f, 0});
  // This order fixes the places in wm.consumables: medicine 0, knife 1, grenade 2 and bazooka 3
  // when the list starts empty. The group object stays active, so showing a model takes only its
  // own SetActive.
  for (SceneObject* m : {&med, &knife, &grenade, &bazooka}) {
    m->SetActive(false);
    wm.consumables.emplace_back(m);
  }
}

// The poses are keyed by the state names of the animation graph, with one entry for each of its 13
// states; a state renamed there must be renamed in kPoses.
const std::vector<std::pair<std::string, FigurePose>>& PlayerFigurePoses() { return kPoses; }

// The knife and grenade are children of the hand point, so they move with it. Both start hidden,
// and WireAnimation passes them to the component whose operations show them during a throw.
CharacterHand BuildHand(SceneObject& character) {
  CharacterHand h;
  h.hand = &Point(character, "RightHand", {0.25f, 1.2f, 0.35f});
  h.knife = &Part(*h.hand, "HandKnife", {0, 0.05f, 0.1f}, MeshShape::Box, {0.03f, 0.03f, 0.25f}, {0.7f, 0.7f, 0.75f, 1});
  h.grenade =
      &Part(*h.hand, "HandGrenade", {0, 0.05f, 0.05f}, MeshShape::Sphere, {0.16f, 0.16f, 0.16f}, {0.2f, 0.35f, 0.15f, 1});
  h.knife->SetActive(false);
  h.grenade->SetActive(false);
  return h;
}

void WireAnimation(PlayerAnimation& animation, AnimationController& animator, SoundSource& voice,
                   SoundSource& weaponSfx, const CharacterHand& hand) {
  animation.animate = Ref<AnimationController>(animator);
  animation.audioSource = Ref<SoundSource>(voice);
  animation.weaponLongLastAudioSource = Ref<SoundSource>(weaponSfx);
  animation.knife = Ref<SceneObject>(hand.knife);
  animation.grenade = Ref<SceneObject>(hand.grenade);
}

// An index outside 0 to 3 falls back to 0, so -1 and 4 both give the first look.
// BuildPlayerCharacter applies the same test to the look and to the template name, which keeps the
// two in agreement.
const FigureLook& PlayerFigureLook(int character) { return kLooks[character >= 0 && character < 4 ? character : 0]; }

// Works from parts to components: hand and spawners, weapon models, sounds, camera and widgets,
// then the character's own components with the references between them. Whatever refers to another
// object has to be wired after that object exists.
SceneObject& BuildPlayerCharacter(World& world, int character) {
  const FigureLook& look = kLooks[character >= 0 && character < 4 ? character : 0];
  SceneObject& player = world.CreateObject(kPlayerTemplates[character >= 0 && character < 4 ? character : 0]);
  player.SetTag("Player");

  SceneObject& lookTarget = Point(player, "cameraLookTarget", {0, 1.45f, 0});
  (void)lookTarget;

  // The body is a figure (below); the hand is where it holds what it carries.
  const CharacterHand hands = BuildHand(player);
  SceneObject& hand = *hands.hand;
  auto& knifeSpawner = Point(hand, "KnifeSpawner", {0, 0.05f, 0.15f}).Attach<KnifeInitialize>();
  knifeSpawner.knife = kPlayerKnifeTemplate;
  // Both spawners start disabled and are handed to ThrowRelease further down; the graph's
  // ReleaseKnife and ReleaseGrenade events mark the moments of letting go.
  knifeSpawner.SetEnabled(false);
  auto& grenadeSpawner = Point(hand, "GrenadeSpawner", {0, 0.1f, 0.1f}).Attach<GrenadeInitialize>();
  grenadeSpawner.grenade = kPlayerGrenadeTemplate;
  grenadeSpawner.player = Ref<SceneObject>(player);
  grenadeSpawner.SetEnabled(false);

  // Here the manager component shares a child object with the models, whereas a match avatar
  // carries that component itself.
  SceneObject& managerObject = world.CreateObject("WeaponManager", &player);
  auto& weaponManager = managerObject.Attach<WeaponManager>();
  BuildRifles(managerObject, hand, weaponManager);
  BuildConsumables(managerObject, hand, weaponManager);

  auto& footSteps = world.CreateObject("FootSteps", &player).Attach<SoundSource>();
  footSteps.mixerGroup = "SFX";
  footSteps.spatialBlend = 1;
  auto& weaponSfx = world.CreateObject("WeaponSfx", &player).Attach<SoundSource>();
  weaponSfx.mixerGroup = "SFX";
  weaponSfx.spatialBlend = 1;

  // This instance is not attached to anything; it is read for its default stand offset, so the
  // camera's start and CameraScript's offset both follow a change of that default. The added 1.45
  // is the height of cameraLookTarget.
  PlayerMovement defaults;  // the camera starts at the standing offset
  SceneObject& cameraObject = Point(player, "Main Camera", defaults.stand + Vector3{0, 1.45f, 0});
  cameraObject.SetTag("MainCamera");
  cameraObject.Attach<Camera>();
  cameraObject.Attach<AudioListener>();
  cameraObject.Attach<CameraScript>().cameraOffSet = defaults.stand;

  const GamePlayWidgets widgets = BuildGamePlayWidgets(player);

  // The character's own components come after its parts (see GamePlayWidgets).
  player.Attach<CapsuleVolume>(kCapsuleRadius, 1.7f, Vector3{0, 0.85f, 0});
  auto& animator = player.Attach<AnimationController>(PlayerAnimationGraph());
  auto& figure = player.Attach<Figure>();
  figure.look = look;
  figure.poses = kPoses;
  auto& voice = player.Attach<SoundSource>();
  voice.mixerGroup = "SFX";
  voice.spatialBlend = 1;
  auto& animation = player.Attach<PlayerAnimation>();
  WireAnimation(animation, animator, voice, weaponSfx, hands);
  auto& movement = player.Attach<PlayerMovement>();
  movement.footStepAudioSource = Ref<SoundSource>(footSteps);
  auto& health = player.Attach<PlayerHealth>();
  health.hitSfx = CombatClip(world, kPlayerHitClip);
  health.deathSfx = CombatClip(world, kPlayerDeathClip);
  auto& attack = player.Attach<PlayerAttack>();
  attack.muzzleFlash = kMuzzleFlashTemplate;
  attack.bullet = kPlayerBulletTemplate;
  auto& playerUI = player.Attach<PlayerUI>();
  auto& release = player.Attach<ThrowRelease>();
  release.knifeSpawner = Ref<Component>(knifeSpawner);
  release.grenadeSpawner = Ref<Component>(grenadeSpawner);
  WireGamePlayUI(widgets, movement, attack, playerUI, health);
  // The camera was attached above, so FindComponent has one to return. The hurt indicator exists
  // only after this call, which is why health gets its reference afterwards.
  const FeedbackWidgets feedback =
      BuildFeedbackWidgets(player, widgets, attack, *cameraObject.FindComponent<Camera>());
  health.hurtIndicator = Ref<HurtIndicator>(feedback.hurt);
  return player;
}

// The builder captures c by value because it can run after the loop variable is gone. The index
// picks both the name and the look, so the order of kPlayerTemplates is the character order.
void RegisterPlayerTemplates(Catalog& catalog) {
  for (int c = 0; c < 4; ++c)
    catalog.AddTemplate(kPlayerTemplates[c], [c](World& w) -> SceneObject& { return BuildPlayerCharacter(w, c); });
}

}  // namespace brakmoor
