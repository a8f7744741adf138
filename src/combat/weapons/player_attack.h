#pragma once
// The player's firing and throwing in a level: the shared slot attack with bullets, muzzle
// flashes and missiles made in this world only, and the medicine count shown at start.

#include <string>

#include "combat/weapons/slot_attack.h"

namespace brakmoor {

class AnimationController;
class PlayerHealth;
class PlayerMovement;

class PlayerAttack : public SlotAttack {
 public:
  PlayerAttack() : SlotAttack(Rules{}) {}

  // Found when the object is created.
  Ref<PlayerAnimation> playerAnimation;
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerHealth> playerHealth;
  Ref<AnimationController> animator;
  Ref<WeaponManager> weaponManager;
  Ref<Camera> mainCamera;

  std::string muzzleFlash;  // object template names
  std::string bullet;
  bool isReloading = false;
  bool weaponSfxPlaying = false;

  static constexpr float kBulletSpeed = 70;
  static constexpr float kMuzzleFlashSeconds = 1;

  void None();

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  WeaponManager* Weapons() const override { return weaponManager.get(); }
  PlayerAnimation* Animation() const override { return playerAnimation.get(); }
  bool Crouching() const override;
  Joystick* Stick() const override;
  Camera* ViewCamera() const override { return mainCamera.get(); }
  bool& ReloadFlag() override { return isReloading; }
  bool& LoopingSoundFlag() override { return weaponSfxPlaying; }
  void ShowHands(HandMoment moment) override;
  void ShootFrom(SceneObject& muzzle, Vector3 direction) override;
  SceneObject* MakeMissile(SceneObject& bazooka) override;
  void LaunchMissile(SceneObject& missile, SceneObject& bazooka) override;

 private:
  void Flash(Transform& at);
};

}  // namespace brakmoor
