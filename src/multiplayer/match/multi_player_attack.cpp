/*
 * Fires and throws for a match avatar and passes the results on to the other members. OnCreate
 * gathers the avatar's components, OnStart settles whether this device owns it, and from then on
 * OnFrame runs the firing and throwing steps on the owner's device alone. The slot attack base
 * reaches the match through the overrides here: bullets go into the local world, flashes and
 * missiles go through the room client, and the hands are shown by a call. The weapon manager's
 * setup call, sent once from OnStart, is also defined here.
 */
#include "multiplayer/match/multi_player_attack.h"

#include <string>

#include "multiplayer/match/match_projectiles.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_weapon_manager.h"
#include "multiplayer/match/room_members.h"
#include "platform/clients/match_rules.h"
#include "platform/animation/animation_controller.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

RoomClient* Rooms() { return Device::Current().FindSubsystem<RoomClient>(); }

}  // namespace

const CallTable* MultiPlayerWeaponManager::calls() const {
  static const CallTable table({
      CallTable::Entry("RPC_InitializeWeapon", &MultiPlayerWeaponManager::RPC_InitializeWeapon),
  });
  return &table;
}

// The slots are filled on whichever copy receives the call, but the consumables are set only on
// the owner's device. Ownership is asked of the root object because the manager sits below the
// avatar.
void MultiPlayerWeaponManager::RPC_InitializeWeapon() {
  FillSlots();
  if (OwnedHere(sceneObject().transform().root()->sceneObject())) SetConsumable();
}

void MultiPlayerWeaponManager::InitializeWeapon() {
  SendCall(sceneObject(), "RPC_InitializeWeapon", CallTarget::AllMembersCached, {});
}

// The base class's table is handed in as well, so the calls of SlotAttack stay reachable beside
// this one.
const CallTable* MultiPlayerAttack::calls() const {
  static const CallTable table({CallTable::Entry("ActivateWeapon", &MultiPlayerAttack::ActivateWeapon)},
                               SlotAttack::calls());
  return &table;
}

void MultiPlayerAttack::OnCreate() {
  SceneObject& self = sceneObject();
  playerAnimation = Ref<MultiPlayerAnimation>(self.FindComponent<MultiPlayerAnimation>());
  playerMovement = Ref<MultiPlayerMovement>(self.FindComponent<MultiPlayerMovement>());
  playerHealth = Ref<MultiPlayerHealth>(self.FindComponent<MultiPlayerHealth>());
  animator = Ref<AnimationController>(self.FindComponent<AnimationController>());
  weaponManager = Ref<MultiPlayerWeaponManager>(self.FindComponentBelow<MultiPlayerWeaponManager>(true));
}

WeaponManager* MultiPlayerAttack::Weapons() const { return weaponManager.get(); }
PlayerAnimation* MultiPlayerAttack::Animation() const { return playerAnimation.get(); }
bool MultiPlayerAttack::Crouching() const { return playerMovement && playerMovement->Crouch; }
Joystick* MultiPlayerAttack::Stick() const { return playerMovement ? playerMovement->joystick.get() : nullptr; }

// Ownership is read once and kept in owned_; on the other copies it stays false and OnFrame
// returns at once. The label starts from medicineInitialize, the same count that MultiPlayerHealth
// lowers with each kit used.
void MultiPlayerAttack::OnStart() {
  owned_ = OwnedHere(sceneObject());
  if (!owned_) return;
  if (weaponManager) weaponManager->InitializeWeapon();
  const GameManager* hub = GameManager::Instance();
  if (playerHealth && playerHealth->HealthText && hub)
    playerHealth->HealthText->text = std::to_string(hub->medicineInitialize);
  SetUpSlots();
  CountLabels();
}

void MultiPlayerAttack::OnFrame() {
  if (!owned_) return;
  if (fireRate > 0) RifleFire();  // a slot without stats never fires
  KnifeThrow();
  GrenadeThrow();
  BazookaLaunch();
  CountLabels();
}

// The rifle shown is the one at this copy's own weaponIndex, since the call carries no index. The
// two flags are independent, so false and false empties the hands.
void MultiPlayerAttack::ActivateWeapon(bool weapon, bool consumable) {
  if (!weaponManager) return;
  if (SceneObject* rifle = weaponManager->Rifle(weaponManager->weaponIndex)) rifle->SetActive(weapon);
  if (SceneObject* bazooka = weaponManager->Bazooka()) bazooka->SetActive(consumable);
}

// ThrowStart sends false, false and hides the rifle for the throw; any other moment sends true,
// false and brings it back.
void MultiPlayerAttack::ShowHands(HandMoment moment) {
  SendCall(sceneObject(), "ActivateWeapon", CallTarget::AllMembers, {moment != HandMoment::ThrowStart, false});
}

// Without a room client or a flash template the shot still goes, just without a flash. The bullet
// carries the match rules' damage, not the slot's.
void MultiPlayerAttack::ShootFrom(SceneObject& muzzle, Vector3 direction) {
  const Vector3 at = muzzle.transform().position();
  if (RoomClient* client = Rooms(); client && !MuzzleFlash.empty()) client->Spawn(MuzzleFlash, at, Quaternion{});
  SceneObject* b = world().Spawn(bullet, at);
  if (auto* script = b ? b->FindComponent<MultiPlayerBulletScript>() : nullptr) {
    script->shooter = Ref<SceneObject>(sceneObject());
    script->Initialize(OwnerOf(sceneObject()), direction, kBulletSpeed, MatchRulesOf(device()).rifle.carried);
  }
}

// Gives null, with nothing spawned, when the bazooka has no "startPosition" child or there is no
// room client.
SceneObject* MultiPlayerAttack::MakeMissile(SceneObject& bazooka) {
  Transform* start = bazooka.transform().Find("startPosition");
  RoomClient* client = Rooms();
  if (!start || !client) return nullptr;
  return client->Spawn(Missile, start->position(), Quaternion{});
}

// The direction is worked out once here and sent to the missile's copies, so they all fly the same
// line instead of each aiming for itself.
void MultiPlayerAttack::LaunchMissile(SceneObject& missile, SceneObject& bazooka) {
  RoomClient* client = Rooms();
  if (!client) return;
  SendCall(missile, "LaunchMissile", CallTarget::AllMembers, {AimDirection(), LocalMemberName(), MatchRulesOf(device()).bazooka.carried});
  if (Transform* flashAt = bazooka.transform().Find("MuzzleFlashPosition"); flashAt && !MuzzleFlash.empty())
    client->Spawn(MuzzleFlash, flashAt->position(), Quaternion{});
}

}  // namespace brakmoor
