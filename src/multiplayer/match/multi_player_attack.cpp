/*
 * Turns the owner's button presses into shots and throws. The button handlers only set flags;
 * OnFrame, which does its work on the owning device alone, consumes them in the rifle, knife,
 * grenade and bazooka steps and then refreshes the counters. Reloads and throws are ended by
 * delayed calls made by name, so a method renamed here must be renamed in the call table and in
 * the strings that schedule it. Rifle magazines are counted in this component, while knives,
 * grenades and rockets are counted in the GameManager.
 */
#include "multiplayer/match/multi_player_attack.h"

#include <string>

#include "combat/weapons/consumable_table.h"
#include "multiplayer/match/match_projectiles.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_weapon_manager.h"
#include "multiplayer/match/room_members.h"
#include "platform/animation/animation_controller.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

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

void MultiPlayerWeaponManager::InitializeWeapon() {
  SendCall(sceneObject(), "RPC_InitializeWeapon", CallTarget::AllMembersCached, {});
}

const CallTable* MultiPlayerAttack::calls() const {
  using A = MultiPlayerAttack;
  static const CallTable table({
      CallTable::Entry("BulletPressedDown", &A::BulletPressedDown),
      CallTable::Entry("BulletPressedUp", &A::BulletPressedUp),
      CallTable::Entry("KnifeClick", &A::KnifeClick),
      CallTable::Entry("GrenadeClick", &A::GrenadeClick),
      CallTable::Entry("StopReloading", &A::StopReloading),
      CallTable::Entry("StopKnifeCounting", &A::StopKnifeCounting),
      CallTable::Entry("StopGrenadeCounting", &A::StopGrenadeCounting),
      CallTable::Entry("ActivateWeapon", &A::ActivateWeapon),
  });
  return &table;
}

// The weapon manager is looked up below this object, the other parts on the object itself. A
// lookup may find nothing, so later uses test the reference first.
void MultiPlayerAttack::OnCreate() {
  SceneObject& self = sceneObject();
  playerAnimation = Ref<MultiPlayerAnimation>(self.FindComponent<MultiPlayerAnimation>());
  playerMovement = Ref<MultiPlayerMovement>(self.FindComponent<MultiPlayerMovement>());
  playerHealth = Ref<MultiPlayerHealth>(self.FindComponent<MultiPlayerHealth>());
  animator = Ref<AnimationController>(self.FindComponent<AnimationController>());
  weaponManager = Ref<MultiPlayerWeaponManager>(self.FindComponentBelow<MultiPlayerWeaponManager>(true));
}

// Returns a reference, so callers write the magazine through it. A slot other than 1 or 2 falls
// through to the first rifle, including the bazooka's 3, so callers must rule that slot out first.
std::int32_t& MultiPlayerAttack::AmountOf(int slot) {
  return slot == 1 ? SecondWeaponAmount : slot == 2 ? ThirdWeaponAmount : FirstWeaponAmount;
}

std::int32_t MultiPlayerAttack::ClipSizeOf(int slot) const {
  return slot == 1 ? SecondWeaponClipSize : slot == 2 ? ThirdWeaponClipSize : FirstWeaponClipSize;
}

// The slot's damage is scaled down by 2.5, so 25 becomes 10; the fire rate is taken as it is. For
// a slot outside 0 to 2 both keep their former values.
void MultiPlayerAttack::TakeSlot(std::int32_t slot) {
  if (!weaponManager || slot < 0 || slot > 2) return;
  const WeaponManager::Slot s = weaponManager->SlotFields(slot);
  damage = *s.damage / 2.5f;
  fireRate = *s.fireRate;
}

// On other members' copies this stops at the ownership test, owned_ stays false and OnFrame does
// nothing. On the owner's, each magazine starts full, amount and clip size taking the same value.
void MultiPlayerAttack::OnStart() {
  owned_ = OwnedHere(sceneObject());
  if (!owned_) return;
  if (weaponManager) weaponManager->InitializeWeapon();
  const GameManager* hub = GameManager::Instance();
  if (playerHealth && playerHealth->HealthText && hub)
    playerHealth->HealthText->text = std::to_string(hub->medicineInitialize);
  if (weaponManager) {
    FirstWeaponAmount = FirstWeaponClipSize = weaponManager->firstWeaponClipSize;
    SecondWeaponAmount = SecondWeaponClipSize = weaponManager->secondWeaponClipSize;
    ThirdWeaponAmount = ThirdWeaponClipSize = weaponManager->thirdWeaponClipSize;
  }
  // Matches the initial weaponIndex of 0. Until a slot is taken fireRate is 0, and RifleFire
  // refuses to shoot at that rate.
  TakeSlot(0);
  const Ref<Label>* clips[] = {&FirstWeaponClipSizeText, &SecondWeaponClipSizeText, &ThirdWeaponClipSizeText};
  for (int slot = 0; slot < 3; ++slot)
    if (Label* l = clips[slot]->get()) l->text = "/" + std::to_string(ClipSizeOf(slot));
  CountLabels();
}

// The rifle and the bazooka share bulletPressed and divide it by slot, so at most one of them acts
// on a press. The labels come last to show what this frame spent.
void MultiPlayerAttack::OnFrame() {
  if (!owned_) return;
  RifleFire();
  KnifeThrow();
  GrenadeThrow();
  BazookaLaunch();
  CountLabels();
}

void MultiPlayerAttack::BulletPressedDown() { bulletPressed = true; }

// Clearing weaponSfx lets the next press start a looping sound again. The weaponIndex tested here
// is the manager's, which picks the rifle model and its row, not this component's slot number of 0
// to 3.
void MultiPlayerAttack::BulletPressedUp() {
  bulletPressed = false;
  weaponSfx = false;
  if (weaponManager && weaponManager->weaponIndex > 6 && playerAnimation) playerAnimation->StopWeaponSfx();
}

// The press waits for the next OnFrame, where the throw step clears it whether or not a throw
// began, so presses made during a lock-out are not queued.
void MultiPlayerAttack::KnifeClick() { knifePressed = true; }
void MultiPlayerAttack::GrenadeClick() { grenadePressed = true; }

void MultiPlayerAttack::ShowButtons(bool on) {
  for (const Ref<Image>* b : {&Bullet, &Crouch, &Sprint, &Knife, &Grenade})
    if (Image* i = b->get()) i->sceneObject().SetActive(on);
}

void MultiPlayerAttack::ShowJoystick(bool on) {
  if (playerMovement && playerMovement->joystick) playerMovement->joystick->sceneObject().SetActive(on);
}

// Sent to all members, so each copy changes its own models. False for both empties the hands for a
// throw; true and false bring the rifle back.
void MultiPlayerAttack::ActivateWeapon(bool weapon, bool consumable) {
  if (!weaponManager) return;
  if (SceneObject* rifle = weaponManager->Rifle(weaponManager->weaponIndex)) rifle->SetActive(weapon);
  if (SceneObject* bazooka = weaponManager->Bazooka()) bazooka->SetActive(consumable);
}

// ---- Rifle

void MultiPlayerAttack::RifleFire() {
  // The test on fireRate also protects the division below from zero.
  if (IsReloading || !bulletPressed || weaponIndex == kBazookaSlot || !weaponManager || fireRate <= 0) return;
  const double now = time().time;
  if (!(now > nextTimeToFire)) return;
  SendCall(sceneObject(), "ActivateWeapon", CallTarget::AllMembers, {true, false});
  // At a rate of 8 the next shot must wait 0.125 s. The wait counts from now, not from the
  // previous due time, so a long frame is not made up for with extra shots.
  nextTimeToFire = now + 1.0 / static_cast<double>(fireRate);
  if (playerAnimation) playerAnimation->Fire();
  if (const RifleRow* row = RifleRowOf(weaponManager->weaponIndex); row && playerAnimation) {
    // A looping sound is started once per press, with weaponSfx remembering it; a rifle without a
    // looping sound plays it again for each shot.
    if (!weaponSfx) {
      weaponSfx = true;
      if (row->loopingFire) playerAnimation->CallByName(row->fireSound);
    }
    if (!row->loopingFire) playerAnimation->CallByName(row->fireSound);
  }
  std::int32_t& left = AmountOf(weaponIndex);
  left -= 1;
  currentClipSize = left;
  // The last round takes the count from 1 to 0 and starts the reload, yet FireBullet below still
  // runs, so that round is fired too.
  if (currentClipSize <= 0) {
    IsReloading = true;
    weaponSfx = false;
    if (playerAnimation) {
      playerAnimation->StopWeaponSfx();
      playerAnimation->Reload();
    }
    ShowButtons(false);
    CallLater("StopReloading", kReloadSeconds);
    // The fire button has just been hidden and may not report its release; a flag left set would
    // resume firing when the reload ends.
    bulletPressed = false;
  }
  FireBullet();
}

// Relies on RifleFire having checked weaponManager and excluded the bazooka slot. The bullet
// starts at the muzzle but takes the direction of the ray through the middle of the view, or the
// avatar's forward without a camera.
void MultiPlayerAttack::FireBullet() {
  SceneObject* muzzle = weaponManager->SlotFields(weaponIndex).position->get();
  if (!muzzle) return;
  const Vector3 at = muzzle->transform().position();
  if (RoomClient* client = Rooms(); client && !MuzzleFlash.empty()) client->Spawn(MuzzleFlash, at, Quaternion{});
  const Vector3 direction = mainCam ? mainCam->RayThroughViewport({0.5f, 0.5f, 0}).direction : transform().forward();
  SceneObject* b = world().Spawn(bullet, at);
  if (auto* script = b ? b->FindComponent<MultiPlayerBulletScript>() : nullptr)
  {
    script->shooter = Ref<SceneObject>(sceneObject());
    script->Initialize(OwnerOf(sceneObject()), direction, kBulletSpeed, kBulletDamage);
  }
}

void MultiPlayerAttack::StopReloading() {
  ShowButtons(true);
  IsReloading = false;
  // The range check keeps slot 3 away from AmountOf, which would refill the first rifle for it.
  if (weaponIndex >= 0 && weaponIndex < kBazookaSlot) AmountOf(weaponIndex) = ClipSizeOf(weaponIndex);
}

// ---- Throws: the knife or grenade leaves the hand when the animation shows its holder.

void MultiPlayerAttack::KnifeThrow() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  const bool crouching = playerMovement && playerMovement->Crouch;
  // Testing both throwing flags keeps a knife and a grenade from overlapping. Unlike the grenade,
  // the knife also needs the avatar to stand.
  if (hub->knifeInitialize > 0 && !crouching && knifePressed && !knifeThrowing && !grenadeThrowing) {
    SendCall(sceneObject(), "ActivateWeapon", CallTarget::AllMembers, {false, false});
    if (playerAnimation) playerAnimation->ThrowKnife();
    knifeThrowing = true;
    ShowButtons(false);
    ShowJoystick(false);
    CallLater("StopKnifeCounting", kKnifeSeconds);
  }
  knifePressed = false;
  // Repeated each frame because ShowButtons(true) brings the button back even when no knives are
  // left.
  if (hub->knifeInitialize <= 0)
    if (Image* k = Knife.get()) k->sceneObject().SetActive(false);
}

// Runs after KnifeThrow, so when both buttons were pressed in one frame and the knife goes, its
// flag is already set and the grenade press is dropped.
void MultiPlayerAttack::GrenadeThrow() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  if (hub->grenadeInitialize > 0 && grenadePressed && !knifeThrowing && !grenadeThrowing) {
    SendCall(sceneObject(), "ActivateWeapon", CallTarget::AllMembers, {false, false});
    if (playerAnimation) playerAnimation->ThrowGrenade();
    grenadeThrowing = true;
    ShowButtons(false);
    ShowJoystick(false);
    CallLater("StopGrenadeCounting", kGrenadeSeconds);
  }
  grenadePressed = false;
  if (hub->grenadeInitialize <= 0)
    if (Image* g = Grenade.get()) g->sceneObject().SetActive(false);
}

// Ends the lock-out 1.75 s after the throw began: the rifle returns on the members' copies and the
// owner's controls come back.
void MultiPlayerAttack::StopKnifeCounting() {
  knifeThrowing = false;
  SendCall(sceneObject(), "ActivateWeapon", CallTarget::AllMembers, {true, false});
  ShowJoystick(true);
  ShowButtons(true);
}

void MultiPlayerAttack::StopGrenadeCounting() {
  grenadeThrowing = false;
  SendCall(sceneObject(), "ActivateWeapon", CallTarget::AllMembers, {true, false});
  ShowJoystick(true);
  ShowButtons(true);
}

// ---- Bazooka

void MultiPlayerAttack::BazookaLaunch() {
  GameManager* hub = GameManager::Instance();
  const bool crouching = playerMovement && playerMovement->Crouch;
  // Crouching blocks the launch but leaves bulletPressed set, so a press still held fires once the
  // avatar stands.
  if (!hub || crouching || !bulletPressed || weaponIndex != kBazookaSlot || hub->bazookaInitialize <= 0) return;
  SceneObject* bazooka = weaponManager ? weaponManager->Bazooka() : nullptr;
  Transform* start = bazooka ? bazooka->transform().Find("startPosition") : nullptr;
  RoomClient* client = Rooms();
  if (!start || !client) return;
  SceneObject* missile = client->Spawn(Missile, start->position(), Quaternion{});
  if (!missile) return;
  // The rocket is charged only after the missile exists; a missing start point, room client or
  // missile costs nothing.
  hub->bazookaInitialize -= 1;
  if (playerAnimation) playerAnimation->ThrowBazooka();
  const Vector3 direction = mainCam ? mainCam->RayThroughViewport({0.5f, 0.5f, 0}).direction : transform().forward();
  // Sent on the missile's own object, not the avatar's, with the flight direction, the shooter's
  // name and the damage of 30.
  SendCall(*missile, "LaunchMissile", CallTarget::AllMembers,
           {direction, client->MemberName(), kBazookaDamage});
  if (Transform* flashAt = bazooka->transform().Find("MuzzleFlashPosition"); flashAt && !MuzzleFlash.empty())
    client->Spawn(MuzzleFlash, flashAt->position(), Quaternion{});
  // Allows one rocket per press, since this path has no fire rate or reload to hold it back.
  bulletPressed = false;
}

// Rewritten each frame, so a change made to the hub's counts elsewhere appears without a notice.
void MultiPlayerAttack::CountLabels() {
  if (const GameManager* hub = GameManager::Instance()) {
    if (Label* l = KnifeAmount.get()) l->text = std::to_string(hub->knifeInitialize);
    if (Label* l = GrenadeAmount.get()) l->text = std::to_string(hub->grenadeInitialize);
    if (Label* l = BazookaAmount.get()) l->text = std::to_string(hub->bazookaInitialize);
  }
  if (Label* l = FirstWeaponAmountText.get()) l->text = std::to_string(FirstWeaponAmount);
  if (Label* l = SecondWeaponAmountText.get()) l->text = std::to_string(SecondWeaponAmount);
  if (Label* l = ThirdWeaponAmountText.get()) l->text = std::to_string(ThirdWeaponAmount);
}

}  // namespace brakmoor
