/*
 * Turns calls on an enemy into changes on its animation controller, its sound source and the model
 * in its hand. OnStart takes the sound clips from the game manager once, and the sound operations
 * play those copies. An operation first checks the animator, sound source or model it uses, so an
 * enemy without one skips that effect. The table returned by calls() ties the operations to the
 * names they are called by.
 */
#include "combat/enemies/enemy_animation.h"

#include "combat/projectiles/projectile_base.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

// Indexed by the idle number minus one: 1 plays "Rifle Idle simple", 3 plays "Rifle Idle up down
// pose".
constexpr const char* kIdleStates[] = {"Rifle Idle simple", "Rifle Idle Left Right Show", "Rifle Idle up down pose"};

}  // namespace

const CallTable* EnemyAnimation::calls() const {
  using E = EnemyAnimation;
  // Built on the first call and shared by every enemy, since the entries hold member pointers and
  // no object.
  static const CallTable table({
      CallTable::Entry("IdleAnimation", &E::IdleAnimation),
      CallTable::Entry("BulletFire", &E::BulletFire),
      CallTable::Entry("Death", &E::Death),
      CallTable::Entry("Run", &E::Run),
      CallTable::Entry("Hit", &E::Hit),
      CallTable::Entry("Knife", &E::Knife),
      CallTable::Entry("Grenade", &E::Grenade),
      CallTable::Entry("Bazooka", &E::Bazooka),
      CallTable::Entry("Aiming", &E::Aiming),
      CallTable::Entry("AimAngle", &E::AimAngle),
      CallTable::Entry("TurnOnConsumable", &E::TurnOnConsumable),
      CallTable::Entry("TurnOffConsumable", &E::TurnOffConsumable),
      CallTable::Entry("PlayEnemy1WeaponSfx", &E::PlayEnemy1WeaponSfx),
      CallTable::Entry("PlayEnemy2WeaponSfx", &E::PlayEnemy2WeaponSfx),
      CallTable::Entry("PlayEnemy3WeaponSfx", &E::PlayEnemy3WeaponSfx),
      CallTable::Entry("PlayEnemy4WeaponSfx", &E::PlayEnemy4WeaponSfx),
      CallTable::Entry("StopEnemy4WeaponSfx", &E::StopEnemy4WeaponSfx),
      CallTable::Entry("PlayKnifeSfx", &E::PlayKnifeSfx),
      CallTable::Entry("PlayImpactGrenade", &E::PlayImpactGrenade),
      CallTable::Entry("PlayThrowGrenade", &E::PlayThrowGrenade),
      CallTable::Entry("PlayThrowBazooka", &E::PlayThrowBazooka),
  });
  return &table;
}

void EnemyAnimation::OnStart() {
  const GameManager* hub = GameManager::Instance();
  // Without a game manager the clips keep what they had, and OneShot passes over an empty one.
  if (!hub) return;
  ak101Sfx = HubClip(hub->RifleState1);
  ar15Sfx = HubClip(hub->RifleState2);
  carbineM4Sfx = HubClip(hub->RifleState3);
  smgSfx = HubClip(hub->SmgSfx);
  knifeSfx = HubClip(hub->KnifeSfx);
  ImpactGrenade = HubClip(hub->ImpactGrenade);
  ThrowGrenadeSfx = HubClip(hub->ThrowGrenade);
  ThrowBazookaSfx = HubClip(hub->ThrowBazooka);
}

void EnemyAnimation::IdleAnimation(std::int32_t animation) {
  // The range check also guards the array: 0 or 4 would index outside its three names.
  if (animation < 1 || animation > 3 || !animator) return;
  animator->Play(kIdleStates[animation - 1]);
}

void EnemyAnimation::BulletFire() {
  if (animator) animator->Trigger("BulletFire");
}
void EnemyAnimation::Death() {
  if (animator) animator->Trigger("Death");
}
void EnemyAnimation::Run(bool run) {
  if (animator) animator->WriteBool("Run", run);
}
void EnemyAnimation::Hit() {
  if (animator) animator->Trigger("Hit");
}
void EnemyAnimation::Knife() {
  if (animator) animator->Trigger("Knife");
}
void EnemyAnimation::Grenade() {
  if (animator) animator->Trigger("Grenade");
}
void EnemyAnimation::Bazooka() {
  // The controller's trigger is "BazookaFire", while the operation itself is called by the name
  // "Bazooka".
  if (animator) animator->Trigger("BazookaFire");
}
void EnemyAnimation::Aiming(bool aim) {
  if (animator) animator->WriteBool("Aiming", aim);
}
void EnemyAnimation::AimAngle(float angle) {
  if (animator) animator->WriteFloat("AimAngle", angle);
}

void EnemyAnimation::TurnOnConsumable() {
  if (consumable) consumable->SetActive(true);
}
void EnemyAnimation::TurnOffConsumable() {
  if (consumable) consumable->SetActive(false);
}

void EnemyAnimation::OneShot(const AudioClip& clip) {
  if (audioSource && clip) audioSource->PlayOnce(clip);
}

void EnemyAnimation::PlayEnemy1WeaponSfx() { OneShot(ak101Sfx); }
void EnemyAnimation::PlayEnemy2WeaponSfx() { OneShot(ar15Sfx); }
void EnemyAnimation::PlayEnemy3WeaponSfx() { OneShot(carbineM4Sfx); }

// The clip is set on the source itself so that it can loop. Calling this for each bullet would
// start the sound over, so EnemyAttacker starts a looping sound once per burst.
void EnemyAnimation::PlayEnemy4WeaponSfx() {
  if (!audioSource) return;
  audioSource->clip = smgSfx;
  audioSource->loop = true;
  audioSource->Play();
}

void EnemyAnimation::StopEnemy4WeaponSfx() {
  if (!audioSource) return;
  // Clearing the loop flag as well keeps the next sound started on this source from repeating.
  audioSource->loop = false;
  audioSource->Stop();
}

void EnemyAnimation::PlayKnifeSfx() { OneShot(knifeSfx); }
void EnemyAnimation::PlayImpactGrenade() { OneShot(ImpactGrenade); }
void EnemyAnimation::PlayThrowGrenade() { OneShot(ThrowGrenadeSfx); }
void EnemyAnimation::PlayThrowBazooka() { OneShot(ThrowBazookaSfx); }

}  // namespace brakmoor
