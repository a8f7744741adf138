#pragma once
// What the player character's attack and a match avatar's attack have in common: the bullets
// left and clip size of the three rifle slots, rifle fire at the slot's rate with a magazine and
// a fixed-length reload, knife and grenade throws with their lock-outs, the bazooka launch in
// slot 3, and the counts on the slot bar. Each attack says through the hooks below how its
// shots and missiles come into the world and what the hand shows at a shot or a throw.

#include <cstdint>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class Camera;
class Image;
class Joystick;
class Label;
class PlayerAnimation;
class SceneObject;
class WeaponManager;

class SlotAttack : public Component {
 public:
  Ref<Label> FirstWeaponAmountText, FirstWeaponClipSizeText, SecondWeaponAmountText, SecondWeaponClipSizeText,
      ThirdWeaponAmountText, ThirdWeaponClipSizeText;
  Ref<Image> Crouch, Sprint, Bullet, Knife, Grenade;  // buttons, hidden and shown whole
  Ref<Label> KnifeAmount, GrenadeAmount, BazookaAmount;
  std::int32_t FirstWeaponAmount = 0, FirstWeaponClipSize = 0, SecondWeaponAmount = 0, SecondWeaponClipSize = 0,
               ThirdWeaponAmount = 0, ThirdWeaponClipSize = 0;
  float damage = 0, fireRate = 0;  // of the slot in hand
  std::int32_t currentClipSize = 0;
  double nextTimeToFire = 0;  // game time
  bool bulletPressed = false, knifePressed = false, grenadePressed = false;
  bool knifeThrowing = false, grenadeThrowing = false;
  std::int32_t weaponIndex = 0;  // the active slot: 0 to 2 rifles, 3 the bazooka

  static constexpr float kReloadSeconds = 2.5f;
  static constexpr float kKnifeSeconds = 1.75f;
  static constexpr float kGrenadeSeconds = 3;

  void BulletPressedDown();
  void BulletPressedUp();
  void KnifeClick();
  void GrenadeClick();
  void StopReloading();
  void StopKnifeCounting();
  void StopGrenadeCounting();

  // Bullets left in a rifle slot (0 to 2).
  std::int32_t& AmountOf(int slot);
  std::int32_t ClipSizeOf(int slot) const;
  // The slot's damage and fire rate become those in hand (slot 0 to 2; others change nothing).
  void TakeSlot(std::int32_t slot);
  // The reload lock-out: no fire and no slot switch while it lasts.
  bool Reloading() { return ReloadFlag(); }
  // How far the reload has come, 0 to 1; below 0 while none runs.
  float ReloadProgress();
  // Where a shot fired now leaves and the way it flies: the muzzle of the rifle in hand along
  // the centre of the view, or in the bazooka slot the missile's start along the view camera.
  // False when the slot in hand has nothing to leave from.
  bool ShotLine(Vector3* from, Vector3* direction) const;

  const CallTable* calls() const override;

 protected:
  struct Rules {
    float damageDivisor = 1;         // a slot's damage is its rifle's divided by this
    bool countsThrowAtPress = true;  // a throw takes its knife or grenade when it starts
    bool oneThrowAtATime = false;    // a throw is refused while another one runs
  };
  explicit SlotAttack(Rules rules) : rules_(rules) {}

  // Each frame's work, in this order.
  void RifleFire();
  void KnifeThrow();
  void GrenadeThrow();
  void BazookaLaunch();
  void CountLabels();

  // Bullets left set to the clip sizes of the weapon manager's slots, slot 0 taken in hand and
  // the slot bar showing both counts.
  void SetUpSlots();
  // The fire, crouch, sprint, knife and grenade buttons.
  void ShowButtons(bool on);
  void ShowJoystick(bool on);
  // Through the centre of the view camera, or straight ahead without one.
  Vector3 AimDirection() const;

  // What the attack is made of.
  virtual WeaponManager* Weapons() const = 0;
  virtual PlayerAnimation* Animation() const = 0;
  virtual bool Crouching() const = 0;
  virtual Joystick* Stick() const = 0;
  virtual Camera* ViewCamera() const = 0;
  virtual bool& ReloadFlag() = 0;
  virtual bool& LoopingSoundFlag() = 0;  // the looping fire sound has been started for this press

  enum class HandMoment { Shot, ThrowStart, ThrowEnd };
  // A shot shows the rifle in hand (and puts the bazooka away); a throw empties the hand and
  // its end gives the rifle back.
  virtual void ShowHands(HandMoment moment) = 0;
  // One bullet with the slot's damage leaves `muzzle` along `direction`.
  virtual void ShootFrom(SceneObject& muzzle, Vector3 direction) = 0;
  // A missile made at the bazooka's start point, not yet flying; null when none could be made
  // (then nothing is used and the press stays).
  virtual SceneObject* MakeMissile(SceneObject& bazooka) = 0;
  // Sends the missile on its way, with the bazooka's muzzle flash.
  virtual void LaunchMissile(SceneObject& missile, SceneObject& bazooka) = 0;

 private:
  struct ThrowKind;
  static const ThrowKind kKnifeThrow, kGrenadeThrow;
  void Throw(const ThrowKind& kind);
  void EndThrow(bool SlotAttack::*throwing);

  Rules rules_;
  double reloadStarted_ = 0;  // game time
};

}  // namespace brakmoor
