#pragma once
// Drives the player character's animation controller and plays its sounds: one operation
// per parameter, the hand models that the throw animations show and hide, one-shot sounds
// on the character's source and the looping automatic-fire sounds on a second source.

#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class AnimationController;
class SceneObject;
class SoundSource;

class PlayerAnimation : public Component {
 public:
  Ref<AnimationController> animate;
  Ref<SoundSource> audioSource;
  Ref<SoundSource> weaponLongLastAudioSource;
  Ref<SceneObject> knife, grenade;
  AudioClip clipOut, clipIn, rifleState1, rifleState2, rifleState3, rifleState5, rifleState2Main, m16a1,
      italianmachinegun, Smg, KnifeSfx, ImpactGrenade, ThrowGrenadeSfx, ThrowBazookaSfx;

  void Crouch(bool isCrouch);
  void Aiming(bool aiming);
  void Fire();
  void ChangeWeapon();
  void Sprint(bool sprint);
  void Movement(bool movement);
  void AimAngle(float angle);
  void Reload();
  void ThrowKnife();
  void ThrowGrenade();
  void ThrowBazooka();
  void Death();

  void KnifeOn();
  void KnifeOff();
  void GrenadeOn();
  void GrenadeOff();

  void ClipOut();
  void ClipIn();
  void RifleState1();
  void RifleState2();
  void RifleState3();
  void RifleState5();
  void PlayKnifeSfx();
  void PlayImpactGrenade();
  void PlayThrowGrenade();
  void PlayThrowBazooka();

  void PlayCarbineM4();
  void PlayM16A1();
  void PlayItalianMachineGun();
  void PlaySmgSfx();
  void StopWeaponSfx();

  const CallTable* calls() const override;

 protected:
  // Copies the clips from the state hub.
  void OnStart() override;

 private:
  void PlayOnce(const AudioClip& clip);
  void PlayLooping(const AudioClip& clip);
  void Show(const Ref<SceneObject>& model, bool on);
};

}  // namespace brakmoor
