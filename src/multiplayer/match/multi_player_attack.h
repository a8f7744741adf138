#pragma once
// A match avatar's firing and throwing, decided on its owner's device: the single-player slot
// attack with the match's rules. A slot deals its rifle's damage / 2.5 but every bullet
// carries the match rules' rifle damage; bullets exist only on the shooter's device, while muzzle flashes and missiles
// are networked objects, and the "ActivateWeapon" call shows each shot and throw on the other
// members' copies. The knife and grenade are taken by their holders when they leave the hand.

#include <cstdint>
#include <string>

#include "combat/weapons/slot_attack.h"

namespace brakmoor {

class AnimationController;
class MultiPlayerAnimation;
class MultiPlayerHealth;
class MultiPlayerMovement;
class MultiPlayerWeaponManager;

class MultiPlayerAttack : public SlotAttack {
 public:
  MultiPlayerAttack() : SlotAttack(Rules{2.5f, false, true}) {}

  Ref<MultiPlayerAnimation> playerAnimation;
  Ref<MultiPlayerMovement> playerMovement;
  Ref<MultiPlayerHealth> playerHealth;
  Ref<AnimationController> animator;
  Ref<MultiPlayerWeaponManager> weaponManager;
  Ref<Camera> mainCam;
  std::string MuzzleFlash, bullet, Missile;  // object templates
  Ref<Image> crossHair;
  bool IsReloading = false;
  bool weaponSfx = false;

  static constexpr float kBulletSpeed = 80;

  // The "ActivateWeapon" call: shows or hides the rifle in hand and the bazooka.
  void ActivateWeapon(bool weapon, bool consumable);

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  WeaponManager* Weapons() const override;
  PlayerAnimation* Animation() const override;
  bool Crouching() const override;
  Joystick* Stick() const override;
  Camera* ViewCamera() const override { return mainCam.get(); }
  bool& ReloadFlag() override { return IsReloading; }
  bool& LoopingSoundFlag() override { return weaponSfx; }
  void ShowHands(HandMoment moment) override;
  void ShootFrom(SceneObject& muzzle, Vector3 direction) override;
  SceneObject* MakeMissile(SceneObject& bazooka) override;
  void LaunchMissile(SceneObject& missile, SceneObject& bazooka) override;

 private:
  bool owned_ = false;
};

}  // namespace brakmoor
