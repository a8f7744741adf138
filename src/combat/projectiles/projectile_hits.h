#pragma once
// What projectiles and blasts do to the thing they meet, by its tag: a hit on an enemy
// pays the player's diamond bonus and damages the enemy's health; a hit on the player
// damages the player's health; a hit on cover takes one of its hit points.

#include <cstdint>
#include <string>

#include "platform/math.h"

namespace brakmoor {

class SceneObject;

inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kEnemyTag = "Enemy";
inline constexpr const char* kProtectionTag = "Protection";

// Adds to the level's diamonds in the state hub.
void AddSceneDiamonds(std::int32_t diamonds);
// If `thing` is tagged "Enemy": the diamonds, then its health takes `damage` of `kind`.
bool HitEnemy(SceneObject& thing, float damage, const std::string& kind, std::int32_t diamonds);
// If `thing` is tagged "Player": its health takes `damage`, which came from `from`.
bool HitPlayer(SceneObject& thing, float damage, Vector3 from);
// If `thing` is tagged "Protection": one hit on its cover.
bool HitProtection(SceneObject& thing);

}  // namespace brakmoor
