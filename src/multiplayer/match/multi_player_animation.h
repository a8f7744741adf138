#pragma once
// A match avatar's animation and sounds: the single-player character's parameter setters,
// and its sounds and hand models shown on every member's copy: each sound or hand operation
// on the owner's device sends its call through the avatar, and every copy plays or shows it.

#include "combat/player/player_animation.h"

namespace brakmoor {

class MultiPlayerAnimation : public PlayerAnimation {
 public:
  // Senders (owner's device only; elsewhere they do nothing).
  void KnifeOn();
  void KnifeOff();
  void GrenadeOn();
  void GrenadeOff();
  void RifleState1();
  void RifleState2();
  void RifleState3();
  void RifleState5();
  void PlayCarbineM4();
  void PlayM16A1();
  void PlayItalianMachineGun();
  void PlaySmgSfx();
  void PlayKnifeSfx();
  void PlayImpactGrenade();
  void PlayThrowGrenade();
  void PlayThrowBazooka();
  void StopWeaponSfx();
  void None() {}

  // Handlers on every copy.
  void KnifeActivation(bool shown);
  void GrenadeActivation(bool shown);
  void RPCRifleState1() { PlayerAnimation::RifleState1(); }
  void RPCRifleState2() { PlayerAnimation::RifleState2(); }
  void RPCRifleState3() { PlayerAnimation::RifleState3(); }
  void RPCRifleState5() { PlayerAnimation::RifleState5(); }
  void RPCPlayCarbineM4() { PlayerAnimation::PlayCarbineM4(); }
  void RPCPlayM16A1() { PlayerAnimation::PlayM16A1(); }
  void RPCPlayItalianMachineGun() { PlayerAnimation::PlayItalianMachineGun(); }
  void RPCPlaySmgSfx() { PlayerAnimation::PlaySmgSfx(); }
  void RPCPlayKnifeSfx() { PlayerAnimation::PlayKnifeSfx(); }
  void RPCPlayImpactGrenade() { PlayerAnimation::PlayImpactGrenade(); }
  void RPCPlayThrowGrenade() { PlayerAnimation::PlayThrowGrenade(); }
  void RPCPlayThrowBazooka() { PlayerAnimation::PlayThrowBazooka(); }
  void RPCStopWeaponSfx() { PlayerAnimation::StopWeaponSfx(); }

  const CallTable* calls() const override;

 private:
  void Send(const char* method, const CallArgs& args = {});
};

}  // namespace brakmoor
