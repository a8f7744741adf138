// A small walled arena with one piece of cover, where the equipped character is spawned with
// its camera and game-play interface: for trying the player out and for play tests.

#include <string>

#include "platform/primitive_mesh.h"
#include "platform/world.h"
#include "scenes/model_parts.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"

namespace brakmoor {

void BuildArenaScene(World& world) {
  constexpr float kHalf = kArenaSize / 2;
  constexpr Color kWall{0.45f, 0.42f, 0.38f, 1};
  Block(world, "Ground", {0, -0.5f, 0}, {kArenaSize, 1, kArenaSize}, {0.35f, 0.3f, 0.22f, 1})
      .FindComponent<PrimitiveMesh>()
      ->surface = MeshSurface::Dirt;
  Block(world, "WallNorth", {0, 2, kHalf}, {kArenaSize, 4, 1}, kWall);
  Block(world, "WallSouth", {0, 2, -kHalf}, {kArenaSize, 4, 1}, kWall);
  Block(world, "WallEast", {kHalf, 2, 0}, {1, 4, kArenaSize}, kWall);
  Block(world, "WallWest", {-kHalf, 2, 0}, {1, 4, kArenaSize}, kWall);
  Block(world, "Cover", {0, 0.6f, 8}, {3, 1.2f, 0.6f}, {0.4f, 0.35f, 0.25f, 1}).SetTag("Protection");

  SceneObject& spawn = world.CreateObject("PlayerSpawnPoint");
  const GameManager* hub = GameManager::Instance();
  const int avatar = hub ? hub->equippedAvatar : 0;
  const TemplateRef* templates[] = {hub ? &hub->Player1 : nullptr, hub ? &hub->Player2 : nullptr,
                                    hub ? &hub->Player3 : nullptr, hub ? &hub->Player4 : nullptr};
  const TemplateRef* chosen = avatar >= 0 && avatar < 4 ? templates[avatar] : nullptr;
  const std::string name = chosen && !chosen->empty() ? *chosen : std::string(kPlayerTemplates[0]);
  world.Spawn(name, spawn.transform().position(), spawn.transform().rotation());
}

}  // namespace brakmoor
