/*
 * Turns hits into lost health and, once that is used up, into one death. TakeDamage subtracts the
 * damage, plays a sound, raises the hit marker and calls Die, which books the kill in the game
 * manager, switches the enemy's components off and schedules the object's removal. The enemyDied
 * flag, set in Die and tested first in TakeDamage, keeps a kill from being booked twice.
 */
#include "combat/enemies/enemy_health.h"

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/enemies/survival_enemy_script.h"
#include "combat/player/hit_marker.h"
#include "platform/audio/sound_source.h"
#include "platform/scene_object.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {

void EnemyHealth::OnCreate() {
  SceneObject& o = sceneObject();
  enemyAnimation = o.FindComponent<EnemyAnimation>();
  enemyMovement = o.FindComponent<EnemyMovement>();
  if (!enemyMovement) survivalEnemyScript = o.FindComponent<SurvivalEnemyScript>();
  enemyHealth = this;
  navMeshAgent = o.FindComponent<NavAgent>();
  boxCollider = o.FindComponent<BoxVolume>();
  capsuleCollider = o.FindComponent<CapsuleVolume>();
  audioSource = o.FindComponent<SoundSource>();
}

void EnemyHealth::TakeDamage(float damage, const std::string& kind) {
  // A dead enemy takes nothing more (its volumes may still report hits of the same step).
  if (enemyDied) return;
  // The marks outlast the hit: an enemy hurt by a grenade and finished by a bullet still counts as
  // a grenade kill.
  if (kind == "grenade") grenadeKills = true;
  if (kind == "bazooka") bazookaKills = true;
  if (kind == "knife") knifeKills = true;
  if (kind == "headshot") {
    // With 100 health, a headshot of 30 leaves 40. It enters the headshot tally whether or not it
    // kills.
    Health -= 2 * damage;
    if (GameManager* hub = GameManager::Instance()) hub->headShotInTheScene = AddToStatistic(hub->headShotInTheScene, 1);
  } else {
    Health -= damage;
  }
  // Decided once, after the subtraction, so that sound, marker and death agree; exactly 0 is dead.
  const bool dies = Health <= 0;
  if (const AudioClip& sound = dies ? deathSfx : hitSfx; sound && audioSource) audioSource->PlayOnce(sound);
  // Only the player's weapons hurt enemies: the player's marker shows every counted hit.
  HitMarker::RaiseIn(world(), dies ? HitKind::Kill : kind == "headshot" ? HitKind::Headshot : HitKind::Hit);
  if (dies) Die();
}

void EnemyHealth::Die() {
  GameManager* hub = GameManager::Instance();
  struct Mark {
    bool* mark;
    std::int32_t GameManager::*tally;
  };
  for (const Mark& m : {Mark{&grenadeKills, &GameManager::grenadeKillsInTheScene},
                        Mark{&bazookaKills, &GameManager::bazookaKillsInTheScene},
                        Mark{&knifeKills, &GameManager::knifeKillsInTheScene}})
    if (*m.mark) {
      // Without a game manager the tally is skipped, but the mark is still cleared.
      if (hub) hub->*m.tally = AddToStatistic(hub->*m.tally, 1);
      *m.mark = false;
    }
  if (hub) hub->KillsInTheScene = AddToStatistic(hub->KillsInTheScene, 1);
  enemyDied = true;
  // Triggered before the animation component is disabled below.
  if (enemyAnimation) enemyAnimation->Death();
  if (enemyMovement)
    enemyMovement->SetEnabled(false);
  else if (survivalEnemyScript)
    survivalEnemyScript->SetEnabled(false);
  SetEnabled(false);
  if (enemyAnimation) enemyAnimation->SetEnabled(false);
  if (navMeshAgent) {
    navMeshAgent->Stop();
    navMeshAgent->SetVelocity(Vector3::zero());
  }
  if (boxCollider) boxCollider->SetEnabled(false);
  if (capsuleCollider) capsuleCollider->SetEnabled(false);
  // The body stays for DestroyTimer seconds, with its volumes already off.
  world().Destroy(sceneObject(), DestroyTimer);
}

}  // namespace brakmoor
