/*
 * Supplies the player's side of the shared slot attack: the components it works on, and the
 * bullets, flashes and missiles it makes. Creation gathers the references, the start step prepares
 * the weapons and slots, and each frame runs the four attacks. Missing components are tolerated
 * throughout, so a failed spawn or lookup drops that effect alone.
 */
#include "combat/weapons/player_attack.h"

#include <string>

#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/projectiles/bazooka_initialize.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/animation/animation_controller.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* PlayerAttack::calls() const {
  // Built once, on the first call, and shared by all instances; the base class's table is passed
  // in along with the one entry added here.
  static const CallTable table({CallTable::Entry("None", &PlayerAttack::None)}, SlotAttack::calls());
  return &table;
}

void PlayerAttack::OnCreate() {
  SceneObject& self = sceneObject();
  // These lookups overwrite whatever the fields held, so a reference set before creation is lost.
  playerAnimation = Ref<PlayerAnimation>(self.FindComponent<PlayerAnimation>());
  playerMovement = Ref<PlayerMovement>(self.FindComponent<PlayerMovement>());
  playerHealth = Ref<PlayerHealth>(self.FindComponent<PlayerHealth>());
  animator = Ref<AnimationController>(self.FindComponent<AnimationController>());
  weaponManager = Ref<WeaponManager>(self.FindComponentBelow<WeaponManager>(true));
  if (SceneObject* cam = world().FindTagged("MainCamera")) mainCamera = Ref<Camera>(cam->FindComponent<Camera>());
}

void PlayerAttack::OnStart() {
  const GameManager* hub = GameManager::Instance();
  if (weaponManager) weaponManager->InitializeWeapon();
  // If the health component, its label or the hub is missing, the label keeps its old text.
  if (playerHealth && playerHealth->healthText && hub)
    playerHealth->healthText->text = std::to_string(hub->medicineInitialize);
  SetUpSlots();
}

void PlayerAttack::OnFrame() {
  RifleFire();
  KnifeThrow();
  GrenadeThrow();
  BazookaLaunch();
  // The labels come last so that they are updated after this frame's shots and throws.
  CountLabels();
}

void PlayerAttack::None() {}

bool PlayerAttack::Crouching() const { return playerMovement && playerMovement->Crouch; }

Joystick* PlayerAttack::Stick() const { return playerMovement ? playerMovement->joystick.get() : nullptr; }

void PlayerAttack::ShowHands(HandMoment moment) {
  if (!weaponManager) return;
  // The rifle is hidden at the start of a throw and shown at every other moment, so a later moment
  // must follow to bring it back.
  if (SceneObject* rifle = weaponManager->Rifle(weaponManager->weaponIndex))
    rifle->SetActive(moment != HandMoment::ThrowStart);
  // Only a shot puts the bazooka away, and only if it is out.
  if (moment == HandMoment::Shot)
    if (SceneObject* bazooka = weaponManager->Bazooka(); bazooka && bazooka->activeFlag()) bazooka->SetActive(false);
}

// The flash stays on the muzzle it came from while the rifle moves.
void PlayerAttack::Flash(Transform& at) {
  if (SceneObject* flash = world().Spawn(muzzleFlash, at.position(), at.rotation())) {
    flash->transform().SetParent(&at);
    world().Destroy(*flash, kMuzzleFlashSeconds);
  }
}

void PlayerAttack::ShootFrom(SceneObject& muzzle, Vector3 direction) {
  Flash(muzzle.transform());
  // The bullet is handed its damage at launch, so switching weapons does not alter bullets already
  // in flight. The direction must have unit length, as LaunchBullet requires.
  if (SceneObject* b = world().Spawn(bullet, muzzle.transform().position()))
    if (auto* script = b->FindComponent<PlayerBulletScript>()) script->LaunchBullet(direction, damage, kBulletSpeed);
}

// A bazooka without its launcher, its start point or its missile template makes nothing.
SceneObject* PlayerAttack::MakeMissile(SceneObject& bazooka) {
  const auto* launcher = bazooka.FindComponent<BazookaInitialize>();
  Transform* start = bazooka.transform().Find("startPosition");
  // Checked before the spawn, so an incomplete bazooka leaves no stray missile in the world.
  if (!launcher || !start) return nullptr;
  return world().Spawn(launcher->missile, start->position(), start->rotation());
}

void PlayerAttack::LaunchMissile(SceneObject& missile, SceneObject& bazooka) {
  // A bazooka without this child loses only its flash; the missile is still launched.
  if (Transform* flashAt = bazooka.transform().Find("MuzzleFlashPosition")) Flash(*flashAt);
  if (auto* m = missile.FindComponent<Missile>()) m->LaunchMissile();
}

}  // namespace brakmoor
