// The four enemy kinds of Campaign and of Survival: one builder, parameterised by kind and
// by mode (the Survival enemy has its own state machine and a starting health). Each enemy object is
// tagged "Enemy" and carries its head box and body capsule, the animation controller, its
// voice, the navigation agent and the enemy components; its hand holds the rifle (and the
// knife, grenade or bazooka of its kind) and the spawners that the throw animations fire.

#include "scenes/enemy_templates.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_health.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/enemies/enemy_weapon_handler.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/enemies/survival_enemy_script.h"
#include "combat/projectiles/enemy_grenade_initialize.h"
#include "combat/projectiles/enemy_knife_initializer.h"
#include "combat/weapons/throw_release.h"
#include "platform/animation/animation_controller.h"
#include "platform/animation/animation_graph.h"
#include "platform/audio/sound_source.h"
#include "platform/catalog.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/world.h"
#include "scenes/model_parts.h"
#include "scenes/scenes.h"

namespace brakmoor {

namespace {

// Assembles an enemy from its kind and mode, and defines the animation graph that all enemies
// share. RegisterEnemyTemplates gives the catalog a builder for each kind in each mode; they all
// end in BuildEnemy, which creates the parts and links them by reference. Attacks are then tied
// together by names: a trigger moves the graph into an attack state, and the timed events of that
// state name the operations to run, such as showing the knife or releasing it. The hit and death
// clips are looked up while an enemy is built, so they must be in the clip library by then.
constexpr float kRifleLength = 0.7f;
constexpr float kBazookaLength = 1.1f;
constexpr Vector3 kHandAt{0.25f, 1.1f, 0.3f};
// Same side and height as the hand, but 0.35 further forward. The body capsule reaches 0.35 in
// front of the enemy's centre, so a thrown object starts 0.3 beyond it.
constexpr Vector3 kReleaseAt{0.25f, 1.1f, 0.65f};

// The rifle's colour is kept apart from the figure because the rifle is an object of its own,
// built by HeldModel.
struct KindLook {
  FigureLook figure;
  Color rifle;
};
// Each kind its own uniform and headgear, so a player tells them apart.
constexpr KindLook kLooks[4] = {
    {{{0.45f, 0.38f, 0.24f, 1}, {0.35f, 0.3f, 0.2f, 1}, {0.75f, 0.6f, 0.45f, 1}, {0.5f, 0.42f, 0.26f, 1},
      {0.15f, 0.12f, 0.08f, 1}, Headgear::Helmet},
     {0.15f, 0.15f, 0.15f, 1}},
    {{{0.25f, 0.32f, 0.42f, 1}, {0.2f, 0.22f, 0.3f, 1}, {0.72f, 0.56f, 0.42f, 1}, {0.15f, 0.18f, 0.3f, 1},
      {0.08f, 0.08f, 0.1f, 1}, Headgear::Cap},
     {0.2f, 0.18f, 0.15f, 1}},
    {{{0.3f, 0.38f, 0.22f, 1}, {0.25f, 0.3f, 0.18f, 1}, {0.7f, 0.55f, 0.4f, 1}, {0.25f, 0.28f, 0.2f, 1},
      {0.1f, 0.1f, 0.08f, 1}, Headgear::GasMask},
     {0.12f, 0.14f, 0.12f, 1}},
    {{{0.55f, 0.22f, 0.16f, 1}, {0.3f, 0.18f, 0.14f, 1}, {0.68f, 0.52f, 0.4f, 1}, {0.4f, 0.12f, 0.1f, 1},
      {0.1f, 0.08f, 0.06f, 1}, Headgear::Helmet},
     {0.18f, 0.18f, 0.2f, 1}},
};

// Maps the graph's state names to the poses the figure can take. The strings must equal the state
// names in EnemyAnimationGraph, so a state renamed there has to be renamed here. Several states
// may share a pose, as both throws do.
const std::vector<std::pair<std::string, FigurePose>> kPoses = {
    {"Rifle Idle simple", FigurePose::Idle},    {"Rifle Idle Left Right Show", FigurePose::Aim},
    {"Rifle Idle up down pose", FigurePose::Aim}, {"Rifle Run", FigurePose::Sprint},
    {"Firing Rifle", FigurePose::Fire},         {"Hit", FigurePose::Hit},
    {"Knife Throw Enemy", FigurePose::Throw},   {"Throw Grenade Enemy", FigurePose::Throw},
    {"Bazooka Fire Enemy", FigurePose::Fire},   {"Death", FigurePose::Death},
};

// The models are laid out in their own frame and the weapon handler turns them by a fixed
// rotation in the hand, so the hand is turned such that the rifle points where the enemy
// faces: along the model's left (-x) for most kinds, along its forward (+z) for enemy2.
Quaternion HandRotation(bool forwardRifle) {
  // A turn of 90 degrees about y carries the model's -x onto +z, the enemy's forward; a model
  // already lying along +z needs no turn.
  const Quaternion aim = forwardRifle ? Quaternion::identity() : Quaternion::Euler(0, 90, 0);
  // The weapon handler applies its fixed rotation after the hand's. With the inverse on the right
  // the two cancel, aim * inverse * fixed = aim, and only the aim is left. Swapping the factors
  // would break this.
  return aim * Quaternion::Euler(EnemyWeaponHandler::kLocalEulerAngles).inverse();
}

// A model that lies along -x (or +z) from the hand, with its muzzle point at the far end.
SceneObject& HeldModel(SceneObject& parent, SceneObject& hand, const std::string& name, bool forward, float length,
                      Color colour, const char* muzzle) {
  // The length goes on the axis the model points along, and the thickness on the other one.
  const Vector3 size = forward ? Vector3{0.07f, 0.14f, length} : Vector3{length, 0.14f, 0.07f};
  const Vector3 centre = forward ? Vector3{0, 0, length / 2} : Vector3{-length / 2, 0, 0};
  // The model is a child of the parent passed in, not of the hand; the handler below gets the hand
  // as a reference.
  SceneObject& model = parent.world().CreateObject(name, &parent);
  model.Attach<PrimitiveMesh>(MeshShape::Box, size, colour, centre);
  model.Attach<EnemyWeaponHandler>().hand = Ref<SceneObject>(hand);
  // The box starts at the origin, where it is held, so twice its centre is its far end. For the
  // bazooka, length 1.1, the centre is at x = -0.55 and the muzzle at x = -1.1.
  Point(model, muzzle, centre * 2);
  return model;
}

// Decides three things in BuildEnemy: the template name, the attack script, and whether health and
// damage are set by chapter.
enum class Mode { Campaign, Survival };

// One row per chapter, chapter 1 first, each with the starting health and the damage scale.
// SurvivalStrengthOf checks for exactly six rows, so its bounds must change along with the table.
constexpr std::array<SurvivalStrength, 6> kSurvivalStrength = {{
    {100, 1}, {120, 1.2f}, {140, 1.5f}, {160, 2.5f}, {180, 3}, {200, 3.5f},
}};

// The kind's number indexes the looks and both name tables, so the enumerators must count from 0
// in the order of those tables. The hand and the weapon manager are made first, because the models
// and spawners below take references to them.
SceneObject& BuildEnemy(World& world, Enemy kind, Mode mode) {
  const int k = static_cast<int>(kind);
  const KindLook& look = kLooks[k];
  const bool forwardRifle = KindOf(kind).firesForward;
  SceneObject& enemy = world.CreateObject(mode == Mode::Campaign ? kEnemyTemplates[k] : kSurvivalEnemyTemplates[k]);
  enemy.SetTag("Enemy");

  SceneObject& hand = Point(enemy, "RightHand", kHandAt);
  hand.transform().SetLocalRotation(HandRotation(forwardRifle));

  SceneObject& managerObject = world.CreateObject("EnemyWeaponManager", &enemy);
  auto& weapons = managerObject.Attach<EnemyWeaponManager>();
  weapons.enemy = kind;
  SceneObject& rifle = HeldModel(managerObject, hand, "Rifle", forwardRifle, kRifleLength, look.rifle, "StartPosition");
  weapons.weapon = Ref<SceneObject>(rifle);

  // Attached to every kind, but only enemy2 and enemy3 fill in a spawner; for the others both
  // references stay as they were constructed.
  auto& release = enemy.Attach<ThrowRelease>();
  SceneObject* consumable = nullptr;
  switch (kind) {
    case Enemy::enemy1:
      // This kind has only its rifle, so consumable stays null and the steps that depend on it are
      // skipped.
      break;
    case Enemy::enemy2: {
      consumable = &Part(hand, "Knife", {0, 0.05f, 0}, MeshShape::Box, {0.03f, 0.25f, 0.03f}, {0.7f, 0.7f, 0.75f, 1});
      auto& spawner = Point(enemy, "KnifeSpawner", kReleaseAt).Attach<EnemyKnifeInitializer>();
      spawner.knife = kEnemyKnifeTemplate;
      spawner.enemyWeaponManager = Ref<EnemyWeaponManager>(weapons);
      spawner.enemy = Ref<SceneObject>(enemy);
      // Starts disabled, so that the spawner does not act as soon as the enemy appears.
      // ThrowRelease gets the reference to it for the moment of the throw. The grenade spawner
      // below is set up the same way.
      spawner.SetEnabled(false);
      release.knifeSpawner = Ref<Component>(spawner);
      break;
    }
    case Enemy::enemy3: {
      consumable =
          &Part(hand, "Grenade", {0, 0.05f, 0}, MeshShape::Sphere, {0.16f, 0.16f, 0.16f}, {0.3f, 0.3f, 0.15f, 1});
      auto& spawner = Point(enemy, "GrenadeSpawner", kReleaseAt).Attach<EnemyGrenadeInitialize>();
      spawner.grenade = kEnemyGrenadeTemplate;
      spawner.enemyWeaponManager = Ref<EnemyWeaponManager>(weapons);
      spawner.enemy = Ref<SceneObject>(enemy);
      spawner.SetEnabled(false);
      release.grenadeSpawner = Ref<Component>(spawner);
      break;
    }
    case Enemy::enemy4:
      // Unlike the knife and grenade, the bazooka is a full held model with its own muzzle point.
      // It lies along -x, and the hand is turned only once, to suit the rifle, so it points
      // forward only as long as this kind's rifle lies along -x too.
      consumable = &HeldModel(managerObject, hand, "Bazooka", false, kBazookaLength, {0.25f, 0.3f, 0.2f, 1},
                              "muzzleStartPosition");
      weapons.missile = kEnemyMissileTemplate;
      break;
  }
  if (consumable) {
    // Hidden at first, so the enemy is seen holding only its rifle. The manager keeps a reference,
    // through which the object can be shown later.
    consumable->SetActive(false);
    weapons.consumable = Ref<SceneObject>(consumable);
  }

  // The head box spans heights 1.5 to 1.8 and the body capsule below it 0 to 1.5. They meet
  // without overlapping, which keeps head and body hits apart; moving one means moving the other.
  enemy.Attach<BoxVolume>(Vector3{0.3f, 0.3f, 0.3f}, Vector3{0, 1.65f, 0});
  enemy.Attach<CapsuleVolume>(0.35f, 1.5f, Vector3{0, 0.75f, 0});
  auto& animator = enemy.Attach<AnimationController>(EnemyAnimationGraph());
  auto& figure = enemy.Attach<Figure>();
  figure.look = look.figure;
  figure.poses = kPoses;
  auto& voice = enemy.Attach<SoundSource>();
  voice.mixerGroup = "SFX";
  voice.spatialBlend = 1;
  auto& agent = enemy.Attach<NavAgent>();
  agent.speed = 3;
  agent.angularSpeed = 240;
  agent.stopDistance = 0;
  auto& animation = enemy.Attach<EnemyAnimation>();
  animation.animator = Ref<AnimationController>(animator);
  animation.audioSource = Ref<SoundSource>(voice);
  // The bazooka is left out because its state has no events that show or hide a consumable; the
  // throw states of the knife and the grenade do.
  if (consumable && kind != Enemy::enemy4) animation.consumable = Ref<SceneObject>(consumable);
  // Both attack scripts are used through their common EnemyAttacker part, so the bullet and muzzle
  // flash are set once for either mode.
  EnemyAttacker* attacker = nullptr;
  if (mode == Mode::Campaign)
    attacker = &enemy.Attach<EnemyMovement>();
  else
    attacker = &enemy.Attach<SurvivalEnemyScript>();
  attacker->bullet = kEnemyBulletTemplate;
  attacker->muzzleFlash = kMuzzleFlashTemplate;
  auto& health = enemy.Attach<EnemyHealth>();
  health.hitSfx = CombatClip(world, kEnemyHitClip);
  health.deathSfx = CombatClip(world, kEnemyDeathClip);
  // A Campaign enemy keeps the health and damage scale its components start with.
  if (mode == Mode::Survival) {
    const GameManager* hub = GameManager::Instance();
    // The chapter is read when the enemy is built, so a later change of chapter does not alter
    // enemies already made. Without a hub it counts as chapter 1.
    const SurvivalStrength strength = SurvivalStrengthOf(hub ? hub->CampChap : 1);
    health.Health = strength.health;
    weapons.damageScale = strength.damageScale;
  }
  return enemy;
}

}  // namespace

// Chapter 4 reads row 3: health 160, damage scale 2.5. A chapter outside 1 to 6 gets the first
// row, so 7 gives the weakest enemy, not the strongest.
SurvivalStrength SurvivalStrengthOf(int chapter) {
  return kSurvivalStrength[static_cast<std::size_t>(chapter >= 1 && chapter <= 6 ? chapter - 1 : 0)];
}

// The graph is built on the first call and the same constant object is returned from then on, so
// nothing that belongs to a single enemy can be kept in it.
std::shared_ptr<const AnimationGraph> EnemyAnimationGraph() {
  static const std::shared_ptr<const AnimationGraph> graph = [] {
    using P = AnimationParameter;
    using C = AnimationCondition;
    AnimationLayer layer{.name = "Base Layer", .defaultState = "Rifle Idle simple"};
    // A throw shows the held object at 0.1 s. Its sound, the hiding of the held object and the
    // release then share one time constant, so the object leaves the hand at the moment the thrown
    // one is made. Change that moment through the constant, not in a single event.
    layer.states = {
        {.name = "Rifle Idle simple", .duration = 2, .loop = true},
        {.name = "Rifle Idle Left Right Show", .duration = 3},
        {.name = "Rifle Idle up down pose", .duration = 3},
        {.name = "Rifle Run", .duration = 0.8f, .loop = true},
        {.name = "Firing Rifle", .duration = 0.5f},
        {.name = "Hit", .duration = 0.3f},
        {.name = "Knife Throw Enemy",
         .duration = 1.2f,
         .events = {{.time = 0.1f, .operation = "TurnOnConsumable"},
                    {.time = kEnemyKnifeReleaseSeconds, .operation = "PlayKnifeSfx"},
                    {.time = kEnemyKnifeReleaseSeconds, .operation = "TurnOffConsumable"},
                    {.time = kEnemyKnifeReleaseSeconds, .operation = "ReleaseKnife"}}},
        {.name = "Throw Grenade Enemy",
         .duration = 1.5f,
         .events = {{.time = 0.1f, .operation = "TurnOnConsumable"},
                    {.time = 0.4f, .operation = "PlayImpactGrenade"},
                    {.time = kEnemyGrenadeReleaseSeconds, .operation = "PlayThrowGrenade"},
                    {.time = kEnemyGrenadeReleaseSeconds, .operation = "TurnOffConsumable"},
                    {.time = kEnemyGrenadeReleaseSeconds, .operation = "ReleaseGrenade"}}},
        {.name = "Bazooka Fire Enemy", .duration = 1, .events = {{.time = 0, .operation = "PlayThrowBazooka"}}},
        {.name = "Death", .duration = 2},
    };
    // Death is final: it is entered from any state and no transition leaves it.
    layer.transitions.push_back({.from = std::string(kAnyState), .to = "Death", .conditions = {C::Triggered("Death")}});
    // All states except Death, written out one by one. Using kAnyState for the triggers below
    // would also give Death a way out, and a late Hit could bring a dead enemy back to its feet.
    const char* live[] = {"Rifle Idle simple",
                          "Rifle Idle Left Right Show",
                          "Rifle Idle up down pose",
                          "Rifle Run",
                          "Firing Rifle",
                          "Hit",
                          "Knife Throw Enemy",
                          "Throw Grenade Enemy",
                          "Bazooka Fire Enemy"};
    // Pairs a trigger with the state it starts. Each trigger must also be declared among the
    // graph's parameters below.
    const std::pair<const char*, const char*> asked[] = {{"Knife", "Knife Throw Enemy"},
                                                         {"Grenade", "Throw Grenade Enemy"},
                                                         {"BazookaFire", "Bazooka Fire Enemy"},
                                                         {"BulletFire", "Firing Rifle"},
                                                         {"Hit", "Hit"}};
    // Nine states times five triggers make 45 transitions. They include a state to itself, such as
    // Hit to Hit, so a second hit during the first has a transition of its own.
    for (const char* from : live)
      for (const auto& [trigger, to] : asked)
        layer.transitions.push_back({.from = from, .to = to, .conditions = {C::Triggered(trigger)}});
    // Run is a flag, not a trigger, because running lasts. The two transitions test opposite
    // values, so only one can apply at a time. Running starts only from the simple idle, so an
    // enemy in another state passes through that idle first.
    layer.transitions.push_back({.from = "Rifle Idle simple", .to = "Rifle Run", .conditions = {C::IsTrue("Run")}});
    layer.transitions.push_back({.from = "Rifle Run", .to = "Rifle Idle simple", .conditions = {C::IsFalse("Run")}});
    // These states do not loop and have no condition for leaving; the exit time alone takes them
    // back to idle. Without it an enemy would stay in its last shot or throw until the next
    // trigger. Rifle Run is absent because its flag ends it, and Death because it must not end.
    for (const char* oneShot : {"Rifle Idle Left Right Show", "Rifle Idle up down pose", "Firing Rifle", "Hit",
                                "Knife Throw Enemy", "Throw Grenade Enemy", "Bazooka Fire Enemy"})
      layer.transitions.push_back({.from = oneShot, .to = "Rifle Idle simple", .exitTime = 1.0f});
    return AnimationGraph::Make({
        .parameters = {P::Trigger("BulletFire"), P::Trigger("Death"), P::Bool("Run"), P::Trigger("Hit"),
                       P::Trigger("Knife"), P::Trigger("Grenade"), P::Trigger("BazookaFire"), P::Bool("Aiming"),
                       P::Float("AimAngle")},
        .layers = {std::move(layer)},
    });
  }();
  return graph;
}

void RegisterEnemyTemplates(Catalog& catalog) {
  for (int k = 0; k < 4; ++k) {
    // k is captured by value, since the builder runs after the loop variable is gone. The return
    // type is spelled out because a lambda would otherwise deduce a plain SceneObject and return a
    // copy, not the object in the world.
    catalog.AddTemplate(kEnemyTemplates[k],
                        [k](World& w) -> SceneObject& { return BuildEnemy(w, static_cast<Enemy>(k), Mode::Campaign); });
    catalog.AddTemplate(kSurvivalEnemyTemplates[k], [k](World& w) -> SceneObject& {
      return BuildEnemy(w, static_cast<Enemy>(k), Mode::Survival);
    });
  }
  // The enemies refer to their bullets, knives, grenades and missiles by template name, so those
  // names go into the same catalog.
  RegisterEnemyProjectileTemplates(catalog);
}

}  // namespace brakmoor
