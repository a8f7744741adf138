/*
 * Turns button presses into shots, throws and launches. The button handlers only set flags;
 * OnFrame reads them each frame, acts on them and refreshes the labels. Reloads and throws hide
 * the buttons and schedule a call by name that restores them. Rifle magazines are counted here per
 * slot, while knives, grenades and missiles are counted on the state hub. Rifle fire and the
 * bazooka share one press flag and are kept apart by the active slot.
 */
#include "combat/weapons/player_attack.h"

#include <string>

#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/projectiles/bazooka_initialize.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "combat/weapons/consumable_table.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/animation/animation_controller.h"
#include "platform/camera.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {

const CallTable* PlayerAttack::calls() const {
  using P = PlayerAttack;
  // CallLater is given StopReloading, StopKnifeCounting and StopGrenadeCounting as strings, so a
  // renamed method needs its entry here and its caller changed together.
  static const CallTable table({
      CallTable::Entry("BulletPressedDown", &P::BulletPressedDown),
      CallTable::Entry("BulletPressedUp", &P::BulletPressedUp),
      CallTable::Entry("KnifeClick", &P::KnifeClick),
      CallTable::Entry("GrenadeClick", &P::GrenadeClick),
      CallTable::Entry("None", &P::None),
      CallTable::Entry("StopReloading", &P::StopReloading),
      CallTable::Entry("StopKnifeCounting", &P::StopKnifeCounting),
      CallTable::Entry("StopGrenadeCounting", &P::StopGrenadeCounting),
  });
  return &table;
}

void PlayerAttack::OnCreate() {
  SceneObject& self = sceneObject();
  playerAnimation = Ref<PlayerAnimation>(self.FindComponent<PlayerAnimation>());
  playerMovement = Ref<PlayerMovement>(self.FindComponent<PlayerMovement>());
  playerHealth = Ref<PlayerHealth>(self.FindComponent<PlayerHealth>());
  animator = Ref<AnimationController>(self.FindComponent<AnimationController>());
  weaponManager = Ref<WeaponManager>(self.FindComponentBelow<WeaponManager>(true));
  if (SceneObject* cam = world().FindTagged("MainCamera")) mainCamera = Ref<Camera>(cam->FindComponent<Camera>());
}

std::int32_t& PlayerAttack::AmountOf(int slot) {
  // Any slot other than 1 or 2 falls through to the first rifle, the bazooka's 3 included, so
  // callers must rule that slot out first.
  return slot == 1 ? SecondWeaponAmount : slot == 2 ? ThirdWeaponAmount : FirstWeaponAmount;
}

std::int32_t PlayerAttack::ClipSizeOf(int slot) const {
  return slot == 1 ? SecondWeaponClipSize : slot == 2 ? ThirdWeaponClipSize : FirstWeaponClipSize;
}

void PlayerAttack::OnStart() {
  const GameManager* hub = GameManager::Instance();
  // This comes before the clip sizes, damage and fire rate are read from the manager below.
  if (weaponManager) weaponManager->InitializeWeapon();
  if (playerHealth && playerHealth->healthText && hub)
    playerHealth->healthText->text = std::to_string(hub->medicineInitialize);
  if (weaponManager) {
    // Every rifle starts with a full magazine, while damage and fire rate start as the first
    // rifle's.
    FirstWeaponAmount = FirstWeaponClipSize = weaponManager->firstWeaponClipSize;
    SecondWeaponAmount = SecondWeaponClipSize = weaponManager->secondWeaponClipSize;
    ThirdWeaponAmount = ThirdWeaponClipSize = weaponManager->thirdWeaponClipSize;
    damage = weaponManager->firstWeaponDamage;
    fireRate = weaponManager->firstWeaponFireRate;
  }
  const Ref<Label>* amounts[] = {&FirstWeaponAmountText, &SecondWeaponAmountText, &ThirdWeaponAmountText};
  const Ref<Label>* clips[] = {&FirstWeaponClipSizeText, &SecondWeaponClipSizeText, &ThirdWeaponClipSizeText};
  for (int slot = 0; slot < 3; ++slot) {
    if (Label* l = amounts[slot]->get()) l->text = std::to_string(AmountOf(slot));
    // The clip size is written only here, as in "/30" for a size of 30. The bullet counts are
    // rewritten each frame by CountLabels.
    if (Label* l = clips[slot]->get()) l->text = std::string("/").append(std::to_string(ClipSizeOf(slot)));
  }
}

void PlayerAttack::OnFrame() {
  RifleFire();
  KnifeThrow();
  GrenadeThrow();
  BazookaLaunch();
  CountLabels();
}

// --- Controls

void PlayerAttack::BulletPressedDown() { bulletPressed = true; }

void PlayerAttack::BulletPressedUp() {
  bulletPressed = false;
  weaponSfxPlaying = false;
  // The manager's `weaponIndex` identifies the rifle held. It is a different number from this
  // class's own `weaponIndex`, which is the slot.
  if (weaponManager && weaponManager->weaponIndex > 6 && playerAnimation) playerAnimation->StopWeaponSfx();
}

void PlayerAttack::KnifeClick() { knifePressed = true; }
void PlayerAttack::GrenadeClick() { grenadePressed = true; }
void PlayerAttack::None() {}

// --- Visibility

void PlayerAttack::ShowButtons(bool on) {
  for (const Ref<Image>* b : {&Bullet, &Crouch, &Sprint, &Knife, &Grenade})
    if (Image* i = b->get()) i->sceneObject().SetActive(on);
}

void PlayerAttack::ShowJoystick(bool on) {
  if (playerMovement && playerMovement->joystick) playerMovement->joystick->sceneObject().SetActive(on);
}

void PlayerAttack::ShowRifleInHand(bool on) {
  if (!weaponManager) return;
  if (SceneObject* rifle = weaponManager->Rifle(weaponManager->weaponIndex)) rifle->SetActive(on);
}

// --- Rifle

void PlayerAttack::RifleFire() {
  if (isReloading || !bulletPressed) return;
  const double now = time().time;
  // Slot 3 leaves here with the press still set, so BazookaLaunch can use it later in the same
  // frame.
  if (!(now > nextTimeToFire) || weaponIndex == kBazookaSlot || !weaponManager) return;

  ShowRifleInHand(true);
  if (SceneObject* bazooka = weaponManager->Bazooka(); bazooka && bazooka->activeFlag()) bazooka->SetActive(false);

  // The rate is in shots per second: at 10, the next shot must wait 0.1 s. Firing is checked once
  // per frame, so there is at most one bullet a frame.
  nextTimeToFire = now + 1.0 / static_cast<double>(fireRate);
  if (playerAnimation) playerAnimation->Fire();

  if (const RifleRow* row = RifleRowOf(weaponManager->weaponIndex); row && playerAnimation) {
    // A looping sound is started once per press, and the flag is cleared on release or reload.
    // Other rifles play their sound again for each shot.
    if (!weaponSfxPlaying) {
      weaponSfxPlaying = true;
      if (row->loopingFire) playerAnimation->CallByName(row->fireSound);
    }
    if (!row->loopingFire) playerAnimation->CallByName(row->fireSound);
  }

  // This is a reference, so the subtraction changes the slot's own count.
  std::int32_t& left = AmountOf(weaponIndex);
  left -= 1;
  currentClipSize = left;
  // With 1 bullet left the count drops to 0 and the reload begins at once, but the last bullet
  // still leaves through FireBullet below.
  if (currentClipSize <= 0) {
    isReloading = true;
    weaponSfxPlaying = false;
    if (playerAnimation) {
      playerAnimation->StopWeaponSfx();
      playerAnimation->Reload();
    }
    ShowButtons(false);
    CallLater("StopReloading", kReloadSeconds);
    // The press is dropped, so firing after the reload needs a new press.
    bulletPressed = false;
  }
  FireBullet();
}

void PlayerAttack::FireBullet() {
  // RifleFire has already checked that the manager exists and that the slot is a rifle's; this
  // method relies on both.
  const Ref<SceneObject>& muzzleRef = *weaponManager->SlotFields(weaponIndex).position;
  SceneObject* muzzle = muzzleRef.get();
  if (!muzzle) return;
  const Vector3 at = muzzle->transform().position();
  if (SceneObject* flash = world().Spawn(muzzleFlash, at, muzzle->transform().rotation()))
    world().Destroy(*flash, kMuzzleFlashSeconds);
  // The bullet starts at the muzzle but takes the direction of the ray through the middle of the
  // view, or the player's facing without a camera.
  const Vector3 direction =
      mainCamera ? mainCamera->RayThroughViewport({0.5f, 0.5f, 0}).direction : transform().forward();
  if (SceneObject* b = world().Spawn(bullet, at))
    if (auto* script = b->FindComponent<PlayerBulletScript>()) script->LaunchBullet(direction, damage, kBulletSpeed);
}

void PlayerAttack::StopReloading() {
  ShowButtons(true);
  // The range check matters because slot 3 would otherwise refill the first rifle.
  if (weaponIndex >= 0 && weaponIndex < kBazookaSlot) AmountOf(weaponIndex) = ClipSizeOf(weaponIndex);
  isReloading = false;
}

// --- Throws

void PlayerAttack::KnifeThrow() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  const bool crouching = playerMovement && playerMovement->Crouch;
  // Only the knife is barred while crouching; GrenadeThrow has no such test.
  if (hub->knifeInitialize > 0 && !crouching && knifePressed) {
    ShowRifleInHand(false);
    if (playerAnimation) playerAnimation->ThrowKnife();
    knifeThrowing = true;
    ShowButtons(false);
    ShowJoystick(false);
    CallLater("StopKnifeCounting", kKnifeSeconds);
    // The knife is counted off as the animation starts. The object itself is made by
    // KnifeInitialize when the hand spawner is enabled.
    hub->knifeInitialize -= 1;
  }
  // The press is cleared even if nothing was thrown, so a tap made while crouching is not saved
  // for later.
  knifePressed = false;
  // This is checked every frame because ShowButtons(true) brings back all the buttons. With no
  // knives left, the knife button is hidden again here.
  if (hub->knifeInitialize <= 0)
    if (Image* k = Knife.get()) k->sceneObject().SetActive(false);
}

void PlayerAttack::GrenadeThrow() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  if (hub->grenadeInitialize > 0 && grenadePressed) {
    ShowRifleInHand(false);
    if (playerAnimation) playerAnimation->ThrowGrenade();
    grenadeThrowing = true;
    ShowButtons(false);
    ShowJoystick(false);
    CallLater("StopGrenadeCounting", kGrenadeSeconds);
    hub->grenadeInitialize -= 1;
  }
  // As with the knife, an unused press is forgotten, and the button is hidden below once the count
  // reaches 0.
  grenadePressed = false;
  if (hub->grenadeInitialize <= 0)
    if (Image* g = Grenade.get()) g->sceneObject().SetActive(false);
}

void PlayerAttack::EndThrow() {
  // Undoes what the start of a throw hid. Buttons whose count is 0 are hidden again by the next
  // KnifeThrow or GrenadeThrow.
  ShowRifleInHand(true);
  ShowJoystick(true);
  ShowButtons(true);
}

void PlayerAttack::StopKnifeCounting() {
  knifeThrowing = false;
  EndThrow();
}

void PlayerAttack::StopGrenadeCounting() {
  grenadeThrowing = false;
  EndThrow();
}

// --- Bazooka

// A missile is counted off only once it exists: a bazooka without its launcher, its start
// point or its missile template launches nothing, uses nothing and keeps the press.
void PlayerAttack::BazookaLaunch() {
  GameManager* hub = GameManager::Instance();
  const bool crouching = playerMovement && playerMovement->Crouch;
  // Returning here leaves `bulletPressed` set, so a press held while crouching launches once the
  // player stands up.
  if (!hub || crouching || !bulletPressed || weaponIndex != kBazookaSlot || hub->bazookaInitialize <= 0) return;
  SceneObject* bazooka = weaponManager ? weaponManager->Bazooka() : nullptr;
  const auto* launcher = bazooka ? bazooka->FindComponent<BazookaInitialize>() : nullptr;
  Transform* start = bazooka ? bazooka->transform().Find("startPosition") : nullptr;
  if (!launcher || !start) return;
  SceneObject* m = world().Spawn(launcher->missile, start->position(), start->rotation());
  if (!m) return;

  hub->bazookaInitialize -= 1;
  if (playerAnimation) playerAnimation->ThrowBazooka();
  // Clearing the press gives one missile per press.
  bulletPressed = false;
  // The flash is optional: without this child the missile still launches.
  if (Transform* flashAt = bazooka->transform().Find("MuzzleFlashPosition"))
    if (SceneObject* flash = world().Spawn(muzzleFlash, flashAt->position(), flashAt->rotation()))
      world().Destroy(*flash, kMuzzleFlashSeconds);
  // The launch sets the velocity and turns the missile along the camera's view, so the start point
  // decides only where it begins.
  if (auto* missile = m->FindComponent<Missile>()) missile->LaunchMissile();
}

// --- Labels

void PlayerAttack::CountLabels() {
  // Without a hub the three consumable labels keep their last text, while the rifle counts below
  // are still updated.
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
