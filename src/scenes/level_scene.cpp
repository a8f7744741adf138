// Builds a single-player level scene from its layout. A scene holds one level, or in the
// shared chapter-1 scenes the six levels of the chapter, each with its own inactive manager
// object under a LevelManager that keeps the launched one.

#include "scenes/level_scene.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "combat/level/background_music.h"
#include "combat/level/level_manager.h"
#include "combat/level/manager.h"
#include "combat/level/survival_manager.h"
#include "combat/player/mini_map_script.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/primitive_mesh.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/enemy_templates.h"
#include "scenes/model_parts.h"
#include "state/player_engagement.h"

namespace brakmoor {

namespace {

constexpr float kWallHeight = 5;
constexpr float kMiniMapHeight = 60;
constexpr float kNavCellSize = 0.4f;
constexpr Color kWall{0.45f, 0.42f, 0.38f, 1};
constexpr Color kBuilding{0.55f, 0.5f, 0.44f, 1};

Color GroundColour(Ground g) {
  switch (g) {
    case Ground::Dirt:
      return {0.42f, 0.33f, 0.22f, 1};
    case Ground::Grass:
      return {0.25f, 0.45f, 0.2f, 1};
    case Ground::Concrete:
      break;
  }
  return {0.55f, 0.55f, 0.55f, 1};
}

MeshSurface GroundSurface(Ground g) {
  switch (g) {
    case Ground::Dirt:
      return MeshSurface::Dirt;
    case Ground::Grass:
      return MeshSurface::Grass;
    case Ground::Concrete:
      break;
  }
  return MeshSurface::Concrete;
}

}  // namespace

void BuildYard(World& w, const SceneLayout& layout) {
  const float s = layout.size, half = s / 2;
  Block(w, "Ground", {0, -0.5f, 0}, {s + 2, 1, s + 2}, GroundColour(layout.ground))
      .FindComponent<PrimitiveMesh>()
      ->surface = GroundSurface(layout.ground);
  Block(w, "WallNorth", {0, kWallHeight / 2, half + 0.5f}, {s + 2, kWallHeight, 1}, kWall);
  Block(w, "WallSouth", {0, kWallHeight / 2, -half - 0.5f}, {s + 2, kWallHeight, 1}, kWall);
  Block(w, "WallEast", {half + 0.5f, kWallHeight / 2, 0}, {1, kWallHeight, s + 2}, kWall);
  Block(w, "WallWest", {-half - 0.5f, kWallHeight / 2, 0}, {1, kWallHeight, s + 2}, kWall);
  int n = 0;
  for (const BlockLayout& b : layout.blocks)
    Block(w, "Building" + std::to_string(++n), {b.center.x, b.height / 2, b.center.y}, {b.size.x, b.height, b.size.y},
          kBuilding);
  for (const CoverLayout& c : layout.cover)
    w.Spawn(kProtectionTemplate, {c.center.x, 0, c.center.y}, Quaternion::Euler({0, c.yaw, 0}));
}

namespace {

// A spawn point under its manager's object (which stands at the origin) on the ground plane.
SceneObject& SpawnPoint(SceneObject& manager, const std::string& name, Vector2 at, float yaw = 0) {
  SceneObject& o = Point(manager, name, {at.x, 0, at.y});
  o.transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
  return o;
}

std::vector<Ref<SceneObject>> Points(SceneObject& parent, const std::string& prefix, const std::vector<Vector2>& at) {
  std::vector<Ref<SceneObject>> out;
  for (std::size_t i = 0; i < at.size(); ++i)
    out.emplace_back(&SpawnPoint(parent, prefix + "_" + std::to_string(i + 1), at[i]));
  return out;
}

void SetResults(auto& manager, const LevelUi& ui) {
  manager.levelCompleteScreen = ui.complete;
  manager.levelInCompleteScreen = ui.incomplete;
  manager.silverAmount = ui.silver;
  manager.mission1Logo = ui.logos[0];
  manager.mission2Logo = ui.logos[1];
  manager.mission3Logo = ui.logos[2];
}

SceneObject& CampaignManagerObject(World& w, const LevelLayout& level, const LevelUi& ui) {
  SceneObject& o = w.CreateObject(level.level + " Manager");
  Manager& m = o.Attach<Manager>();
  SetResults(m, ui);
  m.EnemiesCounting = ui.counter;
  m.playerSpawnPoint = &SpawnPoint(o, "PlayerSpawnPoint", level.player, level.playerYaw);
  std::vector<Ref<SceneObject>>* arrays[] = {&m.enemy1SpawnPoint, &m.enemy2SpawnPoint, &m.enemy3SpawnPoint,
                                            &m.enemy4SpawnPoint};
  for (int k = 0; k < 4; ++k)
    *arrays[k] = Points(o, "Enemy" + std::to_string(k + 1) + "SpawnPoint", level.enemies[static_cast<std::size_t>(k)]);
  return o;
}

SceneObject& SurvivalManagerObject(World& w, const LevelLayout& level, const LevelUi& ui) {
  SceneObject& o = w.CreateObject(level.level + " SurvivalManager");
  SurvivalManager& m = o.Attach<SurvivalManager>();
  SetResults(m, ui);
  m.countDown = ui.counter;
  m.startingTime = level.countdown;
  m.playerSpawnPoint = &SpawnPoint(o, "PlayerSpawnPoint", level.player, level.playerYaw);
  for (int v = 1; v <= 4; ++v)
    for (int k = 1; k <= 4; ++k)
      m.SpawnPointsOf(k, v) = Points(o, "Enemy" + std::to_string(k) + "SpawnPoint" + std::to_string(v),
                                     level.venues[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(k - 1)]);
  return o;
}

void BuildMusicAndMap(World& w, const SceneLayout& layout) {
  SceneObject& music = w.CreateObject("BackgroundMusic");
  SoundSource& source = music.Attach<SoundSource>();
  source.loop = true;
  source.mixerGroup = "Music";
  music.Attach<BackgroundMusic>();

  SceneObject& map = MapCamera(w, "MiniMapCamera", "MiniMap", layout);
  map.Attach<MiniMapScript>();
}

}  // namespace

SceneObject& MapCamera(World& w, const std::string& name, const std::string& texture, const SceneLayout& layout) {
  SceneObject& map = w.CreateObject(name);
  map.transform().SetPosition({0, kMiniMapHeight, 0});
  map.transform().SetRotation(Quaternion::Euler({90, 0, 0}));
  Camera& camera = map.Attach<Camera>();
  camera.aspect = 1;
  camera.targetTexture = texture;  // the interface shows it in its frame
  camera.depth = -1;
  // Straight down, parallel: the yard as a map, dark where it ends (no sky).
  camera.orthographic = true;
  camera.orthographicSize = layout.size * 0.3f;
  camera.farClipPlane = kMiniMapHeight + 10;
  camera.background = {0.1f, 0.12f, 0.1f, 1};
  camera.sky = false;
  return map;
}

void BuildLevelScene(World& world, const SceneLayout& layout) {
  BuildYard(world, layout);
  const bool survival = !layout.levels.empty() && layout.levels.front().survival;
  const LevelUi ui = BuildLevelUi(world, survival);
  world.CreateObject("LevelInfo").Attach<LevelInfoScript>();
  // The level's own engagement counters (the menu's went with its scene), made before the
  // managers so that their entry report finds them.
  world.CreateObject("PlayerEngagement").Attach<PlayerEngagement>();

  if (layout.levels.size() == 1) {
    const LevelLayout& level = layout.levels.front();
    survival ? SurvivalManagerObject(world, level, ui) : CampaignManagerObject(world, level, ui);
  } else {
    // The shared chapter scene: every level's manager waits, inactive, for the LevelManager.
    LevelManager& keeper = world.CreateObject("LevelManager").Attach<LevelManager>();
    for (const LevelLayout& level : layout.levels) {
      SceneObject& m = survival ? SurvivalManagerObject(world, level, ui) : CampaignManagerObject(world, level, ui);
      m.SetActive(false);
      if (survival)
        keeper._surivalManagerItems.Item.push_back({&m});
      else
        keeper._campaignManagerItems.Item.push_back({&m});
    }
  }
  BuildMusicAndMap(world, layout);

  // Yards are open ground: a coarser grid than the default keeps the build inside a load's
  // budget, and still leaves the agents' clearance round every building and cover piece.
  NavMeshBuildSettings navigation;
  navigation.cellSize = kNavCellSize;
  if (!world.device().Subsystem<NavigationWorld>().Build(navigation))
    world.device().log().Error("no navigation mesh for the scene " + layout.scene);
}

void RegisterLevelScenes(Catalog& catalog) {
  // A yard without levels is the match's, which its own scene builds.
  for (const SceneLayout& layout : LevelLayouts())
    if (!layout.levels.empty())
      catalog.AddScene(layout.scene, -1, [&layout](World& w) { BuildLevelScene(w, layout); });
}

}  // namespace brakmoor
