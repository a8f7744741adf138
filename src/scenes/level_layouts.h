#pragma once
// The layouts of the single-player level scenes, read from assets/levels.json (compiled in;
// scripts/make-levels.py draws them): per scene its ground, yard size, buildings and cover;
// per level in it the player's spawn and the enemies' spawn points by kind, or for a Survival
// level the spawn points by kind of each of the four venues and the countdown's start.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace brakmoor {

enum class Ground { Dirt, Grass, Concrete };

struct BlockLayout {
  Vector2 center;  // on the ground plane: x and z
  Vector2 size;    // width along x, depth along z
  float height = 0;
};

struct CoverLayout {
  Vector2 center;
  float yaw = 0;
};

// Spawn points on the ground plane for enemy kinds 1 to 4 (index 0 to 3).
using KindSpawns = std::array<std::vector<Vector2>, 4>;

struct LevelLayout {
  std::string level;  // the level name
  Vector2 player;
  float playerYaw = 0;
  KindSpawns enemies;                // Campaign
  std::array<KindSpawns, 4> venues;  // Survival, venues 1 to 4
  float countdown = 100;             // Survival
  bool survival = false;
};

// Where a member stands when a match starts, and which way it faces.
struct SpawnLayout {
  Vector2 at;
  float yaw = 0;
};

struct SceneLayout {
  std::string scene;
  int chapter = 1;
  Ground ground = Ground::Dirt;
  float size = 0;  // the yard is size x size, centred on the origin
  std::vector<BlockLayout> blocks;
  std::vector<CoverLayout> cover;
  std::vector<LevelLayout> levels;
  std::vector<SpawnLayout> spawns;  // a match yard's spawn points (it has no levels)
};

// Parses and checks a layout file: every scene is named, its chapter is 1 to 6, every level is
// one of the single-player level names, a scene has levels or (a match yard) spawn points,
// every point lies inside its yard. None (with the reason
// in *error) for anything else.
std::optional<std::vector<SceneLayout>> ParseLevelLayouts(std::string_view json, std::string* error);

// The built-in layouts, parsed once.
const std::vector<SceneLayout>& LevelLayouts();
const SceneLayout* FindSceneLayout(std::string_view scene);

}  // namespace brakmoor
