#pragma once
// The match's shots and throws. A bullet exists only on the shooter's device and judges its
// hit there against the shooter's copy of the victim; knives, grenades, missiles and their
// blasts are networked objects on every device, and each copy judges the hits on its own
// device, so a knife or a blast hurts a member on that member's own device. Every hit first
// passes the teammate test; a counted hit sends the hit call to the victim's owner. What a hit
// deals and counts, and where it is judged, come from the device's match rules.

#include <cstdint>
#include <string>

#include "combat/projectiles/projectile_base.h"
#include "platform/clients/match_rules.h"
#include "platform/math.h"

namespace brakmoor {

class Collider;
class MultiPlayerHealth;
class PhysicsBody;
class SoundSource;

// The match avatar a volume belongs to; null for anything else.
MultiPlayerHealth* AvatarOfVolume(SceneObject& thing);
// A counted hit of `attacker`'s projectile on `victim`: false for a teammate (nothing
// happens). The attacker's counters grow by `attackerDamage` when `countHere` (the projectile
// belongs to this device's member); the hit call goes out from the device that `judge` names
// (the attacker's: where the projectile belongs to its member; the victim's: where the victim
// is the local member).
struct MatchHit {
  float damage = 0;
  std::string kind = "non-headshot";
  std::int32_t attackerDamage = 0;
  bool headshot = false;
  bool countHere = false;
  HitJudge judge = HitJudge::Victim;
};
bool JudgeHit(MultiPlayerHealth& victim, std::int32_t attacker, const MatchHit& hit);

// A bullet flies by code and meets what lies on its path each frame, by the exact shape of
// each volume (the avatar's head box or body capsule), so a bullet that grazes the top of a
// body is not turned aside onto the head.
class MultiPlayerBulletScript : public Component {
 public:
  float bulletDamage = 0;  // set by Initialize
  std::string playerName;
  bool assigned = false;
  std::int32_t Owner = 0;  // the member who fired
  Ref<SceneObject> shooter;  // the shooter's avatar, which its bullets pass

  static constexpr float kLifetime = 5;
  void Initialize(std::int32_t owner, Vector3 direction, float speed, float damage);

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Hit(SceneObject& thing, bool head);
  Vector3 velocity_;
  bool spent_ = false;
};

class MultiPlayerKnifeScript : public Component {
 public:
  float knifeDamage = 0;  // the knife's damage until its throw's call names one
  std::string playerName;
  bool assigned = false;
  Ref<PhysicsBody> body;

  void Initialize(std::string name, Vector3 direction, float speed, float damage);
  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEntry(Collider& other) override;
};

// What a grenade and a missile share: a networked object with a lifetime that sets off its blast
// once, on its owner's device, and tells every copy of the blast who threw it and its damage.
class MatchBlastMaker : public Component {
 public:
  Ref<PhysicsBody> body;
  std::string explosion;  // template
  Ref<SceneObject> exp;
  std::string PlayerName;

 protected:
  explicit MatchBlastMaker(float lifetime) : lifetime_(lifetime) {}
  void OnCreate() override;
  void OnStart() override;
  // Spawns the blast where the object is, unless it has one already or belongs elsewhere.
  void SetOff(float damage);

 private:
  float lifetime_;
};

class MultiPlayerGrenadeCollision : public MatchBlastMaker {
 public:
  Ref<SoundSource> audioSource;
  float grenadeDamage = 0;  // set by Initialize, passed on to the blast

  static constexpr float kLifetime = 7;
  MultiPlayerGrenadeCollision() : MatchBlastMaker(kLifetime) {}
  void Initialize(Vector3 direction, std::string name, float damage);
  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnContact(const Contact& contact) override;
};

// The blasts of a grenade and of a missile: the first non-teammate avatar that enters one
// takes its damage; the blast goes 3 s after the first volume enters it.
// The blast deals its weapon's damage from the match rules; the damage its grenade or missile
// named in "Initialized" is not used.
class MatchBlast : public Component {
 public:
  Ref<SoundSource> explosionAudioSource;
  std::string playerName;
  bool assigned = false, deathAssigned = false;

  void Initialized(std::string name, float damage);
  const CallTable* calls() const override;

 protected:
  MatchBlast(ClipRef GameManager::*clip, WeaponRules MatchRules::*weapon) : clip_(clip), weapon_(weapon) {}
  void OnTriggerEntry(Collider& other) override;

 private:
  ClipRef GameManager::*clip_;
  WeaponRules MatchRules::*weapon_;
  bool removing_ = false;
};

class MultiPlayerGrenadeExplosion : public MatchBlast {
 public:
  MultiPlayerGrenadeExplosion();
};

class MultiPlayerBazookaExplosion : public MatchBlast {
 public:
  MultiPlayerBazookaExplosion();
  static constexpr float kLifetime = 5;

 protected:
  void OnStart() override;
};

class MultiPlayerMissileScript : public MatchBlastMaker {
 public:
  float speed = 20;
  float bazookaDamage = 0;  // set by LaunchMissile, passed on to the blast

  static constexpr float kLifetime = 10;
  MultiPlayerMissileScript() : MatchBlastMaker(kLifetime) {}
  void LaunchMissile(Vector3 direction, std::string name, float damage);
  const CallTable* calls() const override;

 protected:
  void OnContact(const Contact& contact) override;

 private:
  bool touched_ = false;
};

// The knife and grenade holders in the avatar's hand: shown by the throw animation, they
// let go of the knife or the grenade on the owner's device.
class MultiPlayerKnifeInitializer : public Component {
 public:
  std::string playerName;
  std::string knife;  // template
  Ref<SceneObject> mainCam, player;

 protected:
  void OnEnabled() override;
};

class MultiPlayerGrenadeInitializer : public Component {
 public:
  std::string grenade;  // template
  Ref<SceneObject> player;
  std::string playerName;
  float grenadeDamage = 0;  // the grenade's, from the match rules, named in its throw's call

 protected:
  void OnEnabled() override;
};

}  // namespace brakmoor
