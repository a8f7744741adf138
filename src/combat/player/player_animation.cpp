/*
 * Turns calls, made directly or by name, into animation parameters, hand model visibility and
 * sounds. The clip fields are filled at start from the game manager, and the play calls then read
 * them. One-shot sounds share one source, while automatic fire loops on another until
 * StopWeaponSfx is called or another looping clip replaces it. Controller, models and sources are
 * tested before use, so a character lacking one skips that part.
 */
#include "combat/player/player_animation.h"

#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"

namespace brakmoor {

// The string in an entry is separate from the method it points to, so renaming a method does not
// change the name it is looked up by.
const CallTable* PlayerAnimation::calls() const {
  using P = PlayerAnimation;
  // Built on the first call and shared by all instances, which works because the entries hold
  // member pointers and no object.
  static const CallTable table({
      CallTable::Entry("Crouch", &P::Crouch),
      CallTable::Entry("Aiming", &P::Aiming),
      CallTable::Entry("Fire", &P::Fire),
      CallTable::Entry("ChangeWeapon", &P::ChangeWeapon),
      CallTable::Entry("Sprint", &P::Sprint),
      CallTable::Entry("Movement", &P::Movement),
      CallTable::Entry("AimAngle", &P::AimAngle),
      CallTable::Entry("Reload", &P::Reload),
      CallTable::Entry("ThrowKnife", &P::ThrowKnife),
      CallTable::Entry("ThrowGrenade", &P::ThrowGrenade),
      CallTable::Entry("ThrowBazooka", &P::ThrowBazooka),
      CallTable::Entry("Death", &P::Death),
      CallTable::Entry("KnifeOn", &P::KnifeOn),
      CallTable::Entry("KnifeOff", &P::KnifeOff),
      CallTable::Entry("GrenadeOn", &P::GrenadeOn),
      CallTable::Entry("GrenadeOff", &P::GrenadeOff),
      CallTable::Entry("ClipOut", &P::ClipOut),
      CallTable::Entry("ClipIn", &P::ClipIn),
      CallTable::Entry("RifleState1", &P::RifleState1),
      CallTable::Entry("RifleState2", &P::RifleState2),
      CallTable::Entry("RifleState3", &P::RifleState3),
      CallTable::Entry("RifleState5", &P::RifleState5),
      CallTable::Entry("PlayKnifeSfx", &P::PlayKnifeSfx),
      CallTable::Entry("PlayImpactGrenade", &P::PlayImpactGrenade),
      CallTable::Entry("PlayThrowGrenade", &P::PlayThrowGrenade),
      CallTable::Entry("PlayThrowBazooka", &P::PlayThrowBazooka),
      CallTable::Entry("PlayCarbineM4", &P::PlayCarbineM4),
      CallTable::Entry("PlayM16A1", &P::PlayM16A1),
      CallTable::Entry("PlayItalianMachineGun", &P::PlayItalianMachineGun),
      CallTable::Entry("PlaySmgSfx", &P::PlaySmgSfx),
      CallTable::Entry("StopWeaponSfx", &P::StopWeaponSfx),
  });
  return &table;
}

// Overwrites the clip fields, so values set on them earlier survive only when there is no game
// manager.
void PlayerAnimation::OnStart() {
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  ClipLibrary& clips = device().Subsystem<ClipLibrary>();
  struct Copy {
    AudioClip* to;
    const ClipRef* from;
  };
  // Pairs each destination with its source so that one loop does the copying. The pointers are
  // used only within this call.
  const Copy copies[] = {
      {&clipOut, &hub->ClipOut},
      {&clipIn, &hub->ClipIn},
      {&rifleState1, &hub->RifleState1},
      {&rifleState2, &hub->RifleState2},
      {&rifleState3, &hub->RifleState3},
      {&rifleState5, &hub->RifleState5},
      {&rifleState2Main, &hub->RifleState2Main},
      {&m16a1, &hub->m16a1Sfx},
      {&italianmachinegun, &hub->italianmachinegunSfx},
      {&Smg, &hub->SmgSfx},
      {&KnifeSfx, &hub->KnifeSfx},
      {&ImpactGrenade, &hub->ImpactGrenade},
      {&ThrowGrenadeSfx, &hub->ThrowGrenade},
      {&ThrowBazookaSfx, &hub->ThrowBazooka},
  };
  // An empty reference skips the library lookup and leaves a default clip, which also clears
  // whatever the field held before.
  for (const Copy& c : copies) *c.to = c.from->empty() ? AudioClip{} : clips.Get(*c.from);
}

// --- Parameters

void PlayerAnimation::Crouch(bool isCrouch) {
  if (animate) animate->WriteBool("Crouch", isCrouch);
}
void PlayerAnimation::Aiming(bool aiming) {
  if (animate) animate->WriteBool("Aiming", aiming);
}
// Momentary events go out as triggers, while lasting states such as crouching, aiming and
// sprinting are values that hold until the next write.
void PlayerAnimation::Fire() {
  if (animate) animate->Trigger("BulletFire");
}
void PlayerAnimation::ChangeWeapon() {
  if (animate) animate->Trigger("ChangeWeapon");
}
void PlayerAnimation::Sprint(bool sprint) {
  if (animate) animate->WriteBool("Sprint", sprint);
}
void PlayerAnimation::Movement(bool movement) {
  if (animate) animate->WriteBool("Movement", movement);
}
// The angle is passed on as given, with no clamping or conversion.
void PlayerAnimation::AimAngle(float angle) {
  if (animate) animate->WriteFloat("AimAngle", angle);
}
void PlayerAnimation::Reload() {
  if (animate) animate->Trigger("Reload");
}
void PlayerAnimation::ThrowKnife() {
  if (animate) animate->Trigger("KnifeThrow");
}
void PlayerAnimation::ThrowGrenade() {
  if (animate) animate->Trigger("GrenadeThrow");
}
void PlayerAnimation::ThrowBazooka() {
  if (animate) animate->Trigger("BazookaFire");
}
void PlayerAnimation::Death() {
  if (animate) animate->Trigger("Death");
}

// --- Hand models

void PlayerAnimation::Show(const Ref<SceneObject>& model, bool on) {
  if (!model) return;
  // Hiding is skipped when the model's flag is already off, while showing calls SetActive even on
  // a model that is already active.
  if (on || model->activeFlag()) model->SetActive(on);
}
// Showing one model does not hide the other, so the matching Off call is needed to put it away.
void PlayerAnimation::KnifeOn() { Show(knife, true); }
void PlayerAnimation::KnifeOff() { Show(knife, false); }
void PlayerAnimation::GrenadeOn() { Show(grenade, true); }
void PlayerAnimation::GrenadeOff() { Show(grenade, false); }

// --- Sounds

void PlayerAnimation::PlayOnce(const AudioClip& clip) {
  if (!audioSource) return;
  // Replaces the source's clip, so among the sounds that share this source the latest call decides
  // what plays.
  audioSource->clip = clip;
  audioSource->Play();
}

// Sets loop on each call because StopWeaponSfx clears it. Another weapon's sound takes over the
// same source, so two automatic-fire loops do not run side by side here.
void PlayerAnimation::PlayLooping(const AudioClip& clip) {
  if (!weaponLongLastAudioSource) return;
  weaponLongLastAudioSource->clip = clip;
  weaponLongLastAudioSource->loop = true;
  weaponLongLastAudioSource->Play();
}

void PlayerAnimation::ClipOut() { PlayOnce(clipOut); }
void PlayerAnimation::ClipIn() { PlayOnce(clipIn); }
void PlayerAnimation::RifleState1() { PlayOnce(rifleState1); }
void PlayerAnimation::RifleState2() { PlayOnce(rifleState2); }
void PlayerAnimation::RifleState3() { PlayOnce(rifleState3); }
void PlayerAnimation::RifleState5() { PlayOnce(rifleState5); }
void PlayerAnimation::PlayKnifeSfx() { PlayOnce(KnifeSfx); }
void PlayerAnimation::PlayImpactGrenade() { PlayOnce(ImpactGrenade); }
void PlayerAnimation::PlayThrowGrenade() { PlayOnce(ThrowGrenadeSfx); }
void PlayerAnimation::PlayThrowBazooka() { PlayOnce(ThrowBazookaSfx); }

// Uses the clip copied from the manager's RifleState2Main, not the rifleState2 clip that
// RifleState2 plays once.
void PlayerAnimation::PlayCarbineM4() { PlayLooping(rifleState2Main); }
void PlayerAnimation::PlayM16A1() { PlayLooping(m16a1); }
void PlayerAnimation::PlayItalianMachineGun() { PlayLooping(italianmachinegun); }
void PlayerAnimation::PlaySmgSfx() { PlayLooping(Smg); }

void PlayerAnimation::StopWeaponSfx() {
  if (!weaponLongLastAudioSource) return;
  weaponLongLastAudioSource->loop = false;
  weaponLongLastAudioSource->Stop();
}

}  // namespace brakmoor
