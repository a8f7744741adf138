#pragma once
// The enemy's animation and sound driver: each operation sets one parameter of the enemy's
// animation controller, plays one of its states or plays one clip. The throw and fire
// animations call the consumable and sound operations as events.

#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class AnimationController;
class SceneObject;
class SoundSource;

class EnemyAnimation : public Component {
 public:
  Ref<AnimationController> animator;
  Ref<SoundSource> audioSource;
  AudioClip ak101Sfx, ar15Sfx, carbineM4Sfx, smgSfx, knifeSfx, ImpactGrenade, ThrowGrenadeSfx, ThrowBazookaSfx;
  Ref<SceneObject> consumable;  // the special weapon model in hand

  // 1 to 3 play the idle variations; other values do nothing.
  void IdleAnimation(std::int32_t animation);
  void BulletFire();
  void Death();
  void Run(bool run);
  void Hit();
  void Knife();
  void Grenade();
  void Bazooka();
  void Aiming(bool aim);
  void AimAngle(float angle);
  void TurnOnConsumable();
  void TurnOffConsumable();
  void PlayEnemy1WeaponSfx();
  void PlayEnemy2WeaponSfx();
  void PlayEnemy3WeaponSfx();
  void PlayEnemy4WeaponSfx();  // looping until StopEnemy4WeaponSfx
  void StopEnemy4WeaponSfx();
  void PlayKnifeSfx();
  void PlayImpactGrenade();
  void PlayThrowGrenade();
  void PlayThrowBazooka();

  const CallTable* calls() const override;

 protected:
  void OnStart() override;

 private:
  void OneShot(const AudioClip& clip);
};

}  // namespace brakmoor
