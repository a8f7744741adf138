/*
 * Repeats the avatar's animation events on all members' devices. An event such as KnifeOn or
 * PlayM16A1 does not act itself: it goes through Send, which calls a second method by name on each
 * copy of the avatar, and that one does the work. Keeping the two apart is what stops a received
 * call from being sent out again.
 */
#include "multiplayer/match/multi_player_animation.h"

#include "multiplayer/match/room_members.h"
#include "platform/scene_object.h"

namespace brakmoor {

const CallTable* MultiPlayerAnimation::calls() const {
  using A = MultiPlayerAnimation;
  // The setters and the local clip sounds come from the single-player table below.
  static const CallTable table(
      {
          CallTable::Entry("KnifeOn", &A::KnifeOn),
          CallTable::Entry("KnifeOff", &A::KnifeOff),
          CallTable::Entry("GrenadeOn", &A::GrenadeOn),
          CallTable::Entry("GrenadeOff", &A::GrenadeOff),
          CallTable::Entry("RifleState1", &A::RifleState1),
          CallTable::Entry("RifleState2", &A::RifleState2),
          CallTable::Entry("RifleState3", &A::RifleState3),
          CallTable::Entry("RifleState5", &A::RifleState5),
          CallTable::Entry("PlayCarbineM4", &A::PlayCarbineM4),
          CallTable::Entry("PlayM16A1", &A::PlayM16A1),
          CallTable::Entry("PlayItalianMachineGun", &A::PlayItalianMachineGun),
          CallTable::Entry("PlaySmgSfx", &A::PlaySmgSfx),
          CallTable::Entry("PlayKnifeSfx", &A::PlayKnifeSfx),
          CallTable::Entry("PlayImpactGrenade", &A::PlayImpactGrenade),
          CallTable::Entry("PlayThrowGrenade", &A::PlayThrowGrenade),
          CallTable::Entry("PlayThrowBazooka", &A::PlayThrowBazooka),
          CallTable::Entry("StopWeaponSfx", &A::StopWeaponSfx),
          CallTable::Entry("None", &A::None),
          CallTable::Entry("KnifeActivation", &A::KnifeActivation),
          CallTable::Entry("GrenadeActivation", &A::GrenadeActivation),
          CallTable::Entry("RPCRifleState1", &A::RPCRifleState1),
          CallTable::Entry("RPCRifleState2", &A::RPCRifleState2),
          CallTable::Entry("RPCRifleState3", &A::RPCRifleState3),
          CallTable::Entry("RPCRifleState5", &A::RPCRifleState5),
          CallTable::Entry("RPCPlayCarbineM4", &A::RPCPlayCarbineM4),
          CallTable::Entry("RPCPlayM16A1", &A::RPCPlayM16A1),
          CallTable::Entry("RPCPlayItalianMachineGun", &A::RPCPlayItalianMachineGun),
          CallTable::Entry("RPCPlaySmgSfx", &A::RPCPlaySmgSfx),
          CallTable::Entry("RPCPlayKnifeSfx", &A::RPCPlayKnifeSfx),
          CallTable::Entry("RPCPlayImpactGrenade", &A::RPCPlayImpactGrenade),
          CallTable::Entry("RPCPlayThrowGrenade", &A::RPCPlayThrowGrenade),
          CallTable::Entry("RPCPlayThrowBazooka", &A::RPCPlayThrowBazooka),
          CallTable::Entry("RPCStopWeaponSfx", &A::RPCStopWeaponSfx),
      },
      PlayerAnimation::calls());
  return &table;
}

// The animation can raise the same event on each device's copy. Only the owner's copy passes it
// on; otherwise one shot in a room of four could be sent four times and heard that often on each
// device.
void MultiPlayerAnimation::Send(const char* method, const CallArgs& args) {
  if (OwnedHere(sceneObject())) SendCall(sceneObject(), method, CallTarget::AllMembersCached, args);
}

void MultiPlayerAnimation::KnifeOn() {
  // On the owner's device this leads to KnifeActivation(true) on each copy, the owner's included,
  // so the knife is not shown directly here. Without a knife object nothing is sent.
  if (knife) Send("KnifeActivation", {true});
}
void MultiPlayerAnimation::KnifeOff() {
  if (knife) Send("KnifeActivation", {false});
}
void MultiPlayerAnimation::GrenadeOn() {
  if (grenade) Send("GrenadeActivation", {true});
}
void MultiPlayerAnimation::GrenadeOff() {
  if (grenade) Send("GrenadeActivation", {false});
}
// Runs on the receiving copy, so it tests its own knife again and has no ownership test: the
// copies of other members' avatars must change as well.
void MultiPlayerAnimation::KnifeActivation(bool shown) {
  if (knife) knife->SetActive(shown);
}
void MultiPlayerAnimation::GrenadeActivation(bool shown) {
  if (grenade) grenade->SetActive(shown);
}

// From here on each event sends its own name with RPC in front. Sending the plain name would run
// the same method again on the owner's copy, which would send once more without end.
void MultiPlayerAnimation::RifleState1() { Send("RPCRifleState1"); }
void MultiPlayerAnimation::RifleState2() { Send("RPCRifleState2"); }
void MultiPlayerAnimation::RifleState3() { Send("RPCRifleState3"); }
void MultiPlayerAnimation::RifleState5() { Send("RPCRifleState5"); }
void MultiPlayerAnimation::PlayCarbineM4() { Send("RPCPlayCarbineM4"); }
void MultiPlayerAnimation::PlayM16A1() { Send("RPCPlayM16A1"); }
void MultiPlayerAnimation::PlayItalianMachineGun() { Send("RPCPlayItalianMachineGun"); }
void MultiPlayerAnimation::PlaySmgSfx() { Send("RPCPlaySmgSfx"); }
void MultiPlayerAnimation::PlayKnifeSfx() { Send("RPCPlayKnifeSfx"); }
void MultiPlayerAnimation::PlayImpactGrenade() { Send("RPCPlayImpactGrenade"); }
void MultiPlayerAnimation::PlayThrowGrenade() { Send("RPCPlayThrowGrenade"); }
void MultiPlayerAnimation::PlayThrowBazooka() { Send("RPCPlayThrowBazooka"); }
// The stop takes the same way as the starts, since a sound begun on each copy must also be ended
// on each copy.
void MultiPlayerAnimation::StopWeaponSfx() { Send("RPCStopWeaponSfx"); }

}  // namespace brakmoor
