#pragma once
// What the short-lived weapon objects share: a projectile ended by its first contact or its
// lifetime, a spinning knife, a missile that leaves one blast where it hits, a thrown
// grenade, and a blast that sounds before its first frame. The named components derive
// from these and add their own rules.

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "state/profile_types.h"

namespace brakmoor {

class GameManager;
class SceneObject;
class PhysicsBody;
class SoundSource;

class Projectile : public Component {
 public:
  Ref<PhysicsBody> body;  // found when created unless set

  // Where it came from: a point behind it on its flight (where it was at its first frame, or
  // back along its velocity before then).
  Vector3 CameFrom() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  // Seconds from the first frame to its removal; 0 for none.
  virtual float Lifetime() const { return 0; }
  // Ends the projectile at the end of the frame; true at the first call only, so a second
  // contact reported in the same physics step does nothing.
  bool Spend();

 private:
  bool spent_ = false;
  bool started_ = false;
  Vector3 origin_;
};

// Turns a further 90 degrees about its own vertical axis every frame.
class SpinningKnife : public Projectile {
 protected:
  void OnFrame() override;
};

// At its first contact: one blast from `explosion` where it is (unless one exists), the
// missile goes, and the blast goes `kBlastLifetime` later.
class MissileBase : public Projectile {
 public:
  static constexpr float kBlastLifetime = 2;

  std::string explosion;  // blast object template
  Ref<SceneObject> exp;

 protected:
  void OnContact(const Contact& contact) override;
};

// Before its first frame: plays the thrown-grenade sound and flies off along
// `grenadePosition` (forward x 10 + up x 5). A volume entering its trigger that is not
// tagged `ignoredTag` sets it off (Detonate).
class ThrownGrenade : public Component {
 public:
  static constexpr float kForwardSpeed = 10;
  static constexpr float kUpSpeed = 5;

  Ref<PhysicsBody> body;
  Ref<SoundSource> audioSource;
  std::string explosion;            // blast object template
  Ref<SceneObject> grenadePosition;  // the thrower, whose transform gives the throw direction
  Ref<SceneObject> exp;

 protected:
  explicit ThrownGrenade(const char* ignoredTag) : ignoredTag_(ignoredTag) {}
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEntry(Collider& other) override;
  virtual void Detonate() = 0;
  // The live blast, made from `explosion` at the grenade when there is none.
  SceneObject* Blast();

 private:
  const char* ignoredTag_;
};

// Plays the hub's clip `clip` on its audio source before its first frame.
class Blast : public Component {
 public:
  Ref<SoundSource> audioSource;

 protected:
  explicit Blast(ClipRef GameManager::*clip) : clip_(clip) {}
  void OnCreate() override;
  void OnStart() override;

 private:
  ClipRef GameManager::*clip_;
};

// Plays a clip of the state hub (by the hub's asset reference) on `source`; nothing when
// there is no hub or no such clip.
void PlayHubClip(SoundSource* source, ClipRef GameManager::*clip);
AudioClip HubClip(const ClipRef& name);

}  // namespace brakmoor
