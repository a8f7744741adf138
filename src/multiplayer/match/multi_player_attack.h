#pragma once
// A match avatar's firing and throwing, decided on its owner's device: rifle fire at the
// slot's rate with a magazine and a 2.5 s reload, bullets that exist only on the shooter's
// device, knife and grenade throws with their lock-outs, and the bazooka in slot 3; the
// calls through the avatar show each shot and throw on the other members' devices.

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class AnimationController;
class Camera;
class Image;
class Label;
class MultiPlayerAnimation;
class MultiPlayerHealth;
class MultiPlayerMovement;
class MultiPlayerWeaponManager;

class MultiPlayerAttack : public Component {
 public:
  Ref<MultiPlayerAnimation> playerAnimation;
  Ref<MultiPlayerMovement> playerMovement;
  Ref<MultiPlayerHealth> playerHealth;
  Ref<AnimationController> animator;
  Ref<MultiPlayerWeaponManager> weaponManager;
  Ref<Camera> mainCam;
  std::string MuzzleFlash, bullet, Missile;  // object templates
  Ref<Label> FirstWeaponAmountText, FirstWeaponClipSizeText, SecondWeaponAmountText, SecondWeaponClipSizeText,
      ThirdWeaponAmountText, ThirdWeaponClipSizeText;
  Ref<Image> Crouch, Sprint, Bullet, Knife, Grenade;
  Ref<Label> KnifeAmount, GrenadeAmount, BazookaAmount;
  Ref<Image> crossHair;
  std::int32_t FirstWeaponAmount = 0, FirstWeaponClipSize = 0, SecondWeaponAmount = 0, SecondWeaponClipSize = 0,
               ThirdWeaponAmount = 0, ThirdWeaponClipSize = 0;
  float damage = 0, fireRate = 0;
  std::int32_t currentClipSize = 0;
  double nextTimeToFire = 0;
  bool bulletPressed = false, knifePressed = false, grenadePressed = false;
  bool knifeThrowing = false, grenadeThrowing = false;
  std::int32_t weaponIndex = 0;  // the active slot: 0 to 2 rifles, 3 the bazooka
  bool IsReloading = false;
  bool weaponSfx = false;

  static constexpr float kReloadSeconds = 2.5f;
  static constexpr float kKnifeSeconds = 1.75f;
  static constexpr float kGrenadeSeconds = 3;
  static constexpr float kBulletSpeed = 80;
  static constexpr float kBulletDamage = 10;
  static constexpr float kBazookaDamage = 30;

  void BulletPressedDown();
  void BulletPressedUp();
  void KnifeClick();
  void GrenadeClick();
  void StopReloading();
  void StopKnifeCounting();
  void StopGrenadeCounting();
  // The "ActivateWeapon" call: shows or hides the rifle in hand and the bazooka.
  void ActivateWeapon(bool weapon, bool consumable);
  // Takes the slot's damage and fire rate (slot 0 to 2).
  void TakeSlot(std::int32_t slot);

  std::int32_t& AmountOf(int slot);
  std::int32_t ClipSizeOf(int slot) const;

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void RifleFire();
  void FireBullet();
  void KnifeThrow();
  void GrenadeThrow();
  void BazookaLaunch();
  void CountLabels();
  void ShowButtons(bool on);
  void ShowJoystick(bool on);
  bool owned_ = false;
};

}  // namespace brakmoor
