#pragma once
// The Campaign and Survival enemies and what the enemies' weapons make, by template name; destructible
// cover; the blasts of the player's grenades and missiles.

#include <memory>

namespace brakmoor {

class AnimationGraph;
class Catalog;

// Enemy kinds enemy1 to enemy4 (the state hub's Enemy1 to Enemy4).
inline constexpr const char* kEnemyTemplates[4] = {"Enemy1", "Enemy2", "Enemy3", "Enemy4"};
// The Survival enemies of the same kinds (the state hub's SurvEnemy1 to SurvEnemy4): the same
// body with the Survival state machine, and a health of their own that no manager changes.
inline constexpr const char* kSurvivalEnemyTemplates[4] = {"SurvEnemy1", "SurvEnemy2", "SurvEnemy3", "SurvEnemy4"};
// Survival grows harder with the launched chapter, as Campaign does: the Survival enemies'
// starting health, and what their shots and knives are multiplied by (their weapons' base
// damage and fire rate already follow the chapter's enemy strength). Chapter 1 starts at
// four rifle hits or two headshots of the starting rifle (30 damage).
struct SurvivalStrength {
  float health;
  float damageScale;
};
// The strength of a chapter (1 to 6); any other chapter has chapter 1's.
SurvivalStrength SurvivalStrengthOf(int chapter);
inline constexpr const char* kEnemyBulletTemplate = "EnemyBullet";
inline constexpr const char* kEnemyKnifeTemplate = "EnemyKnife";
inline constexpr const char* kEnemyGrenadeTemplate = "EnemyGrenade";
inline constexpr const char* kEnemyMissileTemplate = "EnemyMissile";
inline constexpr const char* kEnemyBlastTemplate = "EnemyBlast";
inline constexpr const char* kProtectionTemplate = "Protection";
inline constexpr const char* kPlayerGrenadeBlastTemplate = "PlayerGrenadeBlast";
inline constexpr const char* kPlayerMissileBlastTemplate = "PlayerMissileBlast";

// Seconds into the throw animations at which the knife and the grenade leave the hand.
inline constexpr float kEnemyKnifeReleaseSeconds = 0.6f;
inline constexpr float kEnemyGrenadeReleaseSeconds = 0.9f;

// The enemy animation controller: the parameters and states the enemy components name.
std::shared_ptr<const AnimationGraph> EnemyAnimationGraph();

// Everything of this header (the enemy kinds, their projectiles, the cover).
void RegisterEnemyTemplates(Catalog& catalog);
void RegisterEnemyProjectileTemplates(Catalog& catalog);

}  // namespace brakmoor
