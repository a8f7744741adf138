#pragma once
// The player's firing and throwing: rifle fire at the rifle's rate with a magazine and a
// fixed-length reload, knife and grenade throws with their lock-out times, the bazooka
// launch in slot 3, and the bullet and consumable counts on the game-play interface.

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class AnimationController;
class Camera;
class SceneObject;
class Image;
class Label;
class PlayerAnimation;
class PlayerHealth;
class PlayerMovement;
class WeaponManager;

class PlayerAttack : public Component {
 public:
  // Found when the object is created.
  Ref<PlayerAnimation> playerAnimation;
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerHealth> playerHealth;
  Ref<AnimationController> animator;
  Ref<WeaponManager> weaponManager;
  Ref<Camera> mainCamera;

  std::string muzzleFlash;  // object template names
  std::string bullet;
  Ref<Label> FirstWeaponAmountText, FirstWeaponClipSizeText, SecondWeaponAmountText, SecondWeaponClipSizeText,
      ThirdWeaponAmountText, ThirdWeaponClipSizeText;
  Ref<Image> Crouch, Sprint, Bullet, Knife, Grenade;  // buttons, hidden and shown whole
  Ref<Label> KnifeAmount, GrenadeAmount, BazookaAmount;
  std::int32_t FirstWeaponAmount = 0, FirstWeaponClipSize = 0, SecondWeaponAmount = 0, SecondWeaponClipSize = 0,
               ThirdWeaponAmount = 0, ThirdWeaponClipSize = 0;
  float damage = 0, fireRate = 0;
  std::int32_t currentClipSize = 0;
  double nextTimeToFire = 0;  // game time
  bool bulletPressed = false, knifePressed = false, grenadePressed = false;
  bool knifeThrowing = false, grenadeThrowing = false, isReloading = false;
  std::int32_t weaponIndex = 0;  // the active slot: 0 to 2 rifles, 3 the bazooka
  bool weaponSfxPlaying = false;

  static constexpr float kReloadSeconds = 2.5f;
  static constexpr float kKnifeSeconds = 1.75f;
  static constexpr float kGrenadeSeconds = 3;
  static constexpr float kBulletSpeed = 70;
  static constexpr float kMuzzleFlashSeconds = 1;

  void BulletPressedDown();
  void BulletPressedUp();
  void KnifeClick();
  void GrenadeClick();
  void None();
  void StopReloading();
  void StopKnifeCounting();
  void StopGrenadeCounting();

  // Bullets left in a rifle slot (0 to 2).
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
  // The fire, crouch, sprint, knife and grenade buttons.
  void ShowButtons(bool on);
  void ShowJoystick(bool on);
  void ShowRifleInHand(bool on);
  void EndThrow();
};

}  // namespace brakmoor
