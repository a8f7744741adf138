/*
 * Turns presses into rifle shots, throws and missile launches, and ends reloads and throws by
 * timer. The button operations only set or clear flags; the protected per-frame methods read those
 * flags, check the lock-outs and act. A reload or throw schedules its ending by operation name
 * through CallLater, and the ending operation lifts the lock-out and brings the buttons back.
 * Rifle fire and the bazooka share the one fire press, and the active slot decides which of them
 * answers. Derived classes supply the weapon manager, the animation, the view and the way a bullet
 * or missile enters the world.
 */
#include "combat/weapons/slot_attack.h"

#include <algorithm>
#include <string>

#include "combat/player/player_animation.h"
#include "combat/weapons/consumable_table.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {

// A knife or a grenade throw: its request, its lock-out, what it uses, its button, its
// animation and the operation that ends it.
struct SlotAttack::ThrowKind {
  // Member pointers, so that Throw can run the same steps on the knife's fields or the grenade's.
  bool SlotAttack::*pressed;
  bool SlotAttack::*throwing;
  std::int32_t GameManager::*carried;
  Ref<Image> SlotAttack::*button;
  void (PlayerAnimation::*animation)();
  // Spelled exactly as its entry in calls(), because the timer is given the operation as text.
  const char* stop;
  float seconds;
  bool standingOnly;
};

// The values follow the field order of ThrowKind. The last one, true, makes a knife throw
// impossible while crouching.
const SlotAttack::ThrowKind SlotAttack::kKnifeThrow{&SlotAttack::knifePressed,
                                                    &SlotAttack::knifeThrowing,
                                                    &GameManager::knifeInitialize,
                                                    &SlotAttack::Knife,
                                                    &PlayerAnimation::ThrowKnife,
                                                    "StopKnifeCounting",
                                                    kKnifeSeconds,
                                                    true};
// A grenade may be thrown while crouching, and its lock-out lasts 3 seconds against the knife's
// 1.75.
const SlotAttack::ThrowKind SlotAttack::kGrenadeThrow{&SlotAttack::grenadePressed,
                                                      &SlotAttack::grenadeThrowing,
                                                      &GameManager::grenadeInitialize,
                                                      &SlotAttack::Grenade,
                                                      &PlayerAnimation::ThrowGrenade,
                                                      "StopGrenadeCounting",
                                                      kGrenadeSeconds,
                                                      false};

const CallTable* SlotAttack::calls() const {
  using A = SlotAttack;
  // Built on the first call and shared by every instance. Renaming an operation means changing its
  // text here and wherever it is passed by name, as in CallLater.
  static const CallTable table({
      CallTable::Entry("BulletPressedDown", &A::BulletPressedDown),
      CallTable::Entry("BulletPressedUp", &A::BulletPressedUp),
      CallTable::Entry("KnifeClick", &A::KnifeClick),
      CallTable::Entry("GrenadeClick", &A::GrenadeClick),
      CallTable::Entry("StopReloading", &A::StopReloading),
      CallTable::Entry("StopKnifeCounting", &A::StopKnifeCounting),
      CallTable::Entry("StopGrenadeCounting", &A::StopGrenadeCounting),
  });
  return &table;
}

// Gives a reference, so callers change the slot's own count. Any slot other than 1 or 2 falls to
// the first rifle, so a caller that may hold the bazooka slot must check the range first, as
// StopReloading does.
std::int32_t& SlotAttack::AmountOf(int slot) {
  return slot == 1 ? SecondWeaponAmount : slot == 2 ? ThirdWeaponAmount : FirstWeaponAmount;
}

std::int32_t SlotAttack::ClipSizeOf(int slot) const {
  return slot == 1 ? SecondWeaponClipSize : slot == 2 ? ThirdWeaponClipSize : FirstWeaponClipSize;
}

void SlotAttack::TakeSlot(std::int32_t slot) {
  WeaponManager* wm = Weapons();
  if (!wm || slot < 0 || slot >= kBazookaSlot) return;
  // The slot holds pointers into the weapon manager. The values are copied out below, so a later
  // change there reaches the attack at the next TakeSlot.
  const WeaponManager::Slot s = wm->SlotFields(slot);
  // With a divisor of 2, a rifle damage of 30 becomes 15 in hand.
  damage = *s.damage / rules_.damageDivisor;
  fireRate = *s.fireRate;
}

void SlotAttack::SetUpSlots() {
  if (const WeaponManager* wm = Weapons()) {
    // Each magazine starts full. The sizes are copied here, so the weapon manager's slots must be
    // filled before this runs.
    FirstWeaponAmount = FirstWeaponClipSize = wm->firstWeaponClipSize;
    SecondWeaponAmount = SecondWeaponClipSize = wm->secondWeaponClipSize;
    ThirdWeaponAmount = ThirdWeaponClipSize = wm->thirdWeaponClipSize;
    TakeSlot(0);
  }
  // Both arrays are in slot order, so one index serves the label, AmountOf and ClipSizeOf.
  const Ref<Label>* amounts[] = {&FirstWeaponAmountText, &SecondWeaponAmountText, &ThirdWeaponAmountText};
  const Ref<Label>* clips[] = {&FirstWeaponClipSizeText, &SecondWeaponClipSizeText, &ThirdWeaponClipSizeText};
  for (int slot = 0; slot < kBazookaSlot; ++slot) {
    if (Label* l = amounts[slot]->get()) l->text = std::to_string(AmountOf(slot));
    if (Label* l = clips[slot]->get()) l->text = "/" + std::to_string(ClipSizeOf(slot));
  }
}

// --- Controls

void SlotAttack::BulletPressedDown() { bulletPressed = true; }

void SlotAttack::BulletPressedUp() {
  bulletPressed = false;
  // Lets the first shot of the next press start a looping sound again.
  LoopingSoundFlag() = false;
  const WeaponManager* wm = Weapons();
  // This index names the rifle model, whereas the attack's own weaponIndex names the slot.
  if (PlayerAnimation* animation = Animation(); wm && wm->weaponIndex > 6 && animation)
    animation->CallByName("StopWeaponSfx");
}

// Clicks are only noted here; the next Throw for that kind uses them up, whether or not it can
// throw.
void SlotAttack::KnifeClick() { knifePressed = true; }
void SlotAttack::GrenadeClick() { grenadePressed = true; }

// --- Visibility

void SlotAttack::ShowButtons(bool on) {
  for (const Ref<Image>* b : {&Bullet, &Crouch, &Sprint, &Knife, &Grenade})
    if (Image* i = b->get()) i->sceneObject().SetActive(on);
}

void SlotAttack::ShowJoystick(bool on) {
  if (Joystick* stick = Stick()) stick->sceneObject().SetActive(on);
}

Vector3 SlotAttack::AimDirection() const {
  const Camera* camera = ViewCamera();
  return camera ? camera->RayThroughViewport({0.5f, 0.5f, 0}).direction : transform().forward();
}

float SlotAttack::ReloadProgress() {
  if (!ReloadFlag()) return -1;
  // One second into the 2.5 second reload gives 0.4. The clamp holds the result at 1 if the timer
  // ends the reload slightly late.
  return static_cast<float>(std::clamp((time().time - reloadStarted_) / kReloadSeconds, 0.0, 1.0));
}

// Both outputs are written together just before a true result, so on false they keep what the
// caller had in them.
bool SlotAttack::ShotLine(Vector3* from, Vector3* direction) const {
  WeaponManager* wm = Weapons();
  if (!wm) return false;
  if (weaponIndex == kBazookaSlot) {
    const SceneObject* bazooka = wm->Bazooka();
    const Transform* start = bazooka ? bazooka->transform().Find("startPosition") : nullptr;
    const Camera* camera = ViewCamera();
    if (!start) return false;
    *from = start->position();
    *direction = camera ? camera->transform().forward() : transform().forward();
    return true;
  }
  if (weaponIndex < 0 || weaponIndex >= kBazookaSlot) return false;
  const SceneObject* muzzle = wm->SlotFields(weaponIndex).position->get();
  if (!muzzle) return false;
  *from = muzzle->transform().position();
  *direction = AimDirection();
  return true;
}

// --- Rifle

// Sounds go by name: a match avatar's animation sends them on to every copy of the avatar.
void SlotAttack::RifleFire() {
  if (ReloadFlag() || !bulletPressed) return;
  const double now = time().time;
  WeaponManager* wm = Weapons();
  // Slot 3 is turned away here because BazookaLaunch handles the same press.
  if (!(now > nextTimeToFire) || weaponIndex == kBazookaSlot || !wm) return;

  ShowHands(HandMoment::Shot);
  // A fire rate of 10 puts the next shot 0.1 seconds away. The wait counts from this frame rather
  // than from when the shot was due, so a slow frame is not made up for by faster shots. All rifle
  // slots share this time.
  nextTimeToFire = now + 1.0 / static_cast<double>(fireRate);
  PlayerAnimation* animation = Animation();
  if (animation) animation->Fire();

  // A rifle without a catalogue row, or a character without an animation, fires silently; the
  // bullet below still leaves.
  if (const RifleRow* row = RifleRowOf(wm->weaponIndex); row && animation) {
    // The flag is set at the first shot for either kind of sound. A looping sound starts only
    // then, while a one-shot sound is played below for every shot.
    if (!LoopingSoundFlag()) {
      LoopingSoundFlag() = true;
      if (row->loopingFire) animation->CallByName(row->fireSound);
    }
    if (!row->loopingFire) animation->CallByName(row->fireSound);
  }

  // A reference into the slot's count, so the decrement is kept when the player changes slot;
  // currentClipSize is a copy of it.
  std::int32_t& left = AmountOf(weaponIndex);
  left -= 1;
  currentClipSize = left;
  // The last bullet takes the count from 1 to 0 and starts the reload in the same frame, without
  // waiting for another press.
  if (currentClipSize <= 0) {
    ReloadFlag() = true;
    // Cleared so that the first shot after the reload starts the loop again.
    LoopingSoundFlag() = false;
    if (animation) {
      animation->CallByName("StopWeaponSfx");
      animation->Reload();
    }
    ShowButtons(false);
    // ReloadProgress measures from here, and the timer below runs for the same kReloadSeconds, so
    // the progress reaches 1 as the reload ends.
    reloadStarted_ = now;
    CallLater("StopReloading", kReloadSeconds);
    bulletPressed = false;  // a new press is needed after the reload
  }
  // The shot that empties the magazine still leaves.
  if (SceneObject* muzzle = wm->SlotFields(weaponIndex).position->get()) ShootFrom(*muzzle, AimDirection());
}

// Fills the magazine to its full clip size; no reserve is drawn on. SlotBar refuses a switch while
// the flag is set, so the slot is normally the one that ran empty. The range check keeps slot 3
// from refilling the first rifle.
void SlotAttack::StopReloading() {
  ShowButtons(true);
  if (weaponIndex >= 0 && weaponIndex < kBazookaSlot) AmountOf(weaponIndex) = ClipSizeOf(weaponIndex);
  ReloadFlag() = false;
}

// --- Throws: the knife or grenade itself leaves the hand when the throw animation shows it.

void SlotAttack::Throw(const ThrowKind& kind) {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  // Refers to the state hub's own count, so a throw taken here shows in CountLabels.
  std::int32_t& carried = hub->*kind.carried;
  // When the rule is on, a knife in flight also blocks a grenade and the other way round.
  const bool handFree = !rules_.oneThrowAtATime || (!knifeThrowing && !grenadeThrowing);
  if (carried > 0 && !(kind.standingOnly && Crouching()) && this->*kind.pressed && handFree) {
    ShowHands(HandMoment::ThrowStart);
    if (PlayerAnimation* animation = Animation()) (animation->*kind.animation)();
    this->*kind.throwing = true;
    ShowButtons(false);
    ShowJoystick(false);
    CallLater(kind.stop, kind.seconds);
    // With the rule off the count is left alone here, and taking the knife or grenade is up to
    // other code.
    if (rules_.countsThrowAtPress) carried -= 1;
  }
  // A refused press is dropped too, so a knife click made while crouching does not throw when the
  // player stands up.
  this->*kind.pressed = false;
  // Checked on every call, not just after a throw, because EndThrow shows all the buttons again.
  // With one knife left, the throw takes the count to 0, and after the lock-out the next call
  // hides the button once more.
  if (carried <= 0)
    if (Image* button = (this->*kind.button).get()) button->sceneObject().SetActive(false);
}

void SlotAttack::KnifeThrow() { Throw(kKnifeThrow); }
void SlotAttack::GrenadeThrow() { Throw(kGrenadeThrow); }

// Undoes what Throw locked: the flag, the empty hand, the joystick and the buttons.
void SlotAttack::EndThrow(bool SlotAttack::*throwing) {
  this->*throwing = false;
  ShowHands(HandMoment::ThrowEnd);
  ShowJoystick(true);
  ShowButtons(true);
}

void SlotAttack::StopKnifeCounting() { EndThrow(&SlotAttack::knifeThrowing); }
void SlotAttack::StopGrenadeCounting() { EndThrow(&SlotAttack::grenadeThrowing); }

// --- Bazooka

// A missile is counted off only once it exists.
void SlotAttack::BazookaLaunch() {
  GameManager* hub = GameManager::Instance();
  // Every condition is checked before a missile is made, so a refused press creates nothing in the
  // scene.
  if (!hub || Crouching() || !bulletPressed || weaponIndex != kBazookaSlot || hub->bazookaInitialize <= 0) return;
  WeaponManager* wm = Weapons();
  SceneObject* bazooka = wm ? wm->Bazooka() : nullptr;
  SceneObject* missile = bazooka ? MakeMissile(*bazooka) : nullptr;
  if (!missile) return;
  hub->bazookaInitialize -= 1;
  if (PlayerAnimation* animation = Animation()) animation->ThrowBazooka();
  bulletPressed = false;  // one missile per press
  // Sent off last, after the count and the press are settled.
  LaunchMissile(*missile, *bazooka);
}

// --- Labels

void SlotAttack::CountLabels() {
  // Without a state hub the consumable labels keep their text, while the magazine counts below are
  // still written. Clip size labels are not touched here, since SetUpSlots writes them.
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
