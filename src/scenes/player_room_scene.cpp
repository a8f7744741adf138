// The match scene "PlayerRoom": a yard built from level-layout data like the single-player
// ones (ground, walls, buildings, destructible cover), 21 spawn points on a ring in its open
// middle, the minimap and full-map cameras, the match manager with its loading cover, and the
// four match avatar bodies (one per character) that members spawn through the room service.

#include <cmath>
#include <string>

#include "multiplayer/player_room_manager.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/render/figure.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "scenes/level_scene.h"
#include "scenes/model_parts.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"

namespace brakmoor {
namespace {

using ui::Place;

// The yard the match is played in, and how far from its middle the spawn points stand.
constexpr const char* kMatchYard = "Level1.1";
constexpr float kSpawnRingShare = 0.2f;  // of the yard's size

}  // namespace

void BuildPlayerRoomScene(World& world) {
  const SceneLayout* layout = FindSceneLayout(kMatchYard);
  if (!layout) {
    world.device().log().Error(std::string("no layout for the match yard ") + kMatchYard);
    return;
  }
  BuildYard(world, *layout);

  GameObject& managerObject = world.CreateObject("PlayerRoomManager");
  auto& manager = managerObject.AddComponent<PlayerRoomManager>();
  for (const char* name : kMatchAvatarTemplates) manager.playerTemplates.emplace_back(name);
  const float ring = layout->size * kSpawnRingShare;
  for (std::size_t i = 0; i < kSpawnPoints; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(kSpawnPoints);
    manager.PlayerPosition[i] = Ref<GameObject>(
        Point(managerObject, "SpawnPoint" + std::to_string(i), {ring * std::sin(angle), 0, ring * std::cos(angle)}));
  }
  manager.MiniMapCamera = Ref<Camera>(MapCamera(world, "MiniMapCamera", "MiniMap", *layout).GetComponent<Camera>());
  GameObject& maxMap = MapCamera(world, "MaxMapCamera", "MaxMap", *layout);
  manager.MaxMapCamera = Ref<Camera>(maxMap.GetComponent<Camera>());
  maxMap.SetActive(false);

  GameObject& canvas = ui::Canvas(world, "MatchUI", 1);
  GameObject& loading = ui::Panel(canvas, "LoadingScreen", Place::Fill(), {0.02f, 0.02f, 0.02f, 1});
  ui::Text(loading, "LoadingText", "LOADING", Place::At({0, 0}, {600, 80}), 40);
  loading.SetActive(false);
  manager.LoadingScreen = Ref<GameObject>(loading);
  GameObject& bar = ui::Panel(canvas, "LoadingSlider", Place::At({0, -300}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  bar.SetActive(false);
  manager.slider = Ref<Slider>(bar.AddComponent<Slider>());
}

}  // namespace brakmoor
