#pragma once
// An enemy's health and death, shared by Campaign and Survival enemies. Hits remember the
// special weapons that struck; the kill counts toward each of them, besides the total.

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class BoxVolume;
class CapsuleVolume;
class EnemyAnimation;
class EnemyMovement;
class NavAgent;
class SoundSource;
class SurvivalEnemyScript;

class EnemyHealth : public Component {
 public:
  // Found when the object is created.
  Ref<EnemyAnimation> enemyAnimation;
  Ref<EnemyMovement> enemyMovement;
  // The Survival enemy's state machine, looked for only when there is no EnemyMovement.
  Ref<SurvivalEnemyScript> survivalEnemyScript;
  Ref<EnemyHealth> enemyHealth;
  Ref<NavAgent> navMeshAgent;
  Ref<BoxVolume> boxCollider;
  Ref<CapsuleVolume> capsuleCollider;
  Ref<SoundSource> audioSource;  // where the hit and death sounds play
  AudioClip hitSfx, deathSfx;     // set by the template

  float Health = 0;  // set by the level manager, or kept from the template
  bool enemyDied = false;
  float DestroyTimer = 5;
  bool headshot = false, knifeKills = false, grenadeKills = false, bazookaKills = false;

  // kind: "headshot" (the damage counts twice), "non-headshot", "knife", "grenade", "bazooka".
  void TakeDamage(float damage, const std::string& kind);

 protected:
  void OnCreate() override;

 private:
  void Die();
};

}  // namespace brakmoor
