#pragma once
// The single-player level scenes, built from their layouts (scenes/level_layouts.h): the yard,
// the level interface, the level managers with their spawn points, the minimap camera, the
// game-play music and the navigation mesh.

#include <array>
#include <string>

#include "scenes/level_layouts.h"

namespace brakmoor {

class Catalog;
class SceneObject;
class Image;
class Label;
class World;

// The level interface: a canvas over the character's own game-play interface.
struct LevelUi {
  SceneObject* root = nullptr;
  Label* counter = nullptr;  // "EnemiesCounting" in Campaign, "CountDown" in Survival
  SceneObject* complete = nullptr;
  SceneObject* incomplete = nullptr;
  Label* silver = nullptr;
  std::array<Image*, 3> logos{};
};
LevelUi BuildLevelUi(World& world, bool survival);

void BuildLevelScene(World& world, const SceneLayout& layout);
// The yard of a layout: ground, walls, buildings and cover.
void BuildYard(World& world, const SceneLayout& layout);
// A camera looking straight down on the whole yard from high above, drawing into `texture`.
SceneObject& MapCamera(World& world, const std::string& name, const std::string& texture, const SceneLayout& layout);

// One scene per layout, under the layout's scene name.
void RegisterLevelScenes(Catalog& catalog);

}  // namespace brakmoor
