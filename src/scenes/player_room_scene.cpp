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

// The match's yard in the level layouts: its buildings, cover and 21 spawn points.
constexpr const char* kMatchYard = "PlayerRoom";

}  // namespace

void BuildPlayerRoomScene(World& world) {
  const SceneLayout* layout = FindSceneLayout(kMatchYard);
  if (!layout || layout->spawns.size() < kSpawnPoints) {
    world.device().log().Error(std::string("no layout for the match yard ") + kMatchYard);
    return;
  }
  BuildYard(world, *layout);

  SceneObject& managerObject = world.CreateObject("PlayerRoomManager");
  auto& manager = managerObject.Attach<PlayerRoomManager>();
  for (const char* name : kMatchAvatarTemplates) manager.playerTemplates.emplace_back(name);
  for (std::size_t i = 0; i < kSpawnPoints; ++i) {
    const SpawnLayout& spawn = layout->spawns[i];
    SceneObject& point = Point(managerObject, "SpawnPoint" + std::to_string(i), {spawn.at.x, 0, spawn.at.y});
    point.transform().SetRotation(Quaternion::Euler(0, spawn.yaw, 0));
    manager.PlayerPosition[i] = Ref<SceneObject>(point);
  }
  manager.MiniMapCamera = Ref<Camera>(MapCamera(world, "MiniMapCamera", "MiniMap", *layout).FindComponent<Camera>());
  SceneObject& maxMap = MapCamera(world, "MaxMapCamera", "MaxMap", *layout);
  manager.MaxMapCamera = Ref<Camera>(maxMap.FindComponent<Camera>());
  maxMap.SetActive(false);

  SceneObject& canvas = ui::Canvas(world, "MatchUI", 1);
  SceneObject& loading = ui::Panel(canvas, "LoadingScreen", Place::Fill(), {0.02f, 0.02f, 0.02f, 1});
  ui::Text(loading, "LoadingText", "LOADING", Place::At({0, 0}, {600, 80}), 40);
  loading.SetActive(false);
  manager.LoadingScreen = Ref<SceneObject>(loading);
  SceneObject& bar = ui::Panel(canvas, "LoadingSlider", Place::At({0, -300}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  bar.SetActive(false);
  manager.slider = Ref<Slider>(bar.Attach<Slider>());

  // The kill notice: one line on a dark band at the top of the screen, below the slot bar,
  // clear of the minimap, wide enough for two names of the longest kind most players choose.
  SceneObject& notice = ui::Panel(canvas, "PlayerStatusText", Place{{0.5f, 1}, {0.5f, 1}, {1180, 60}, {0, -215}},
                                  {0, 0, 0, 0.55f});
  notice.FindComponent<Image>()->catchesPointer = false;
  Label& status = notice.Attach<Label>();
  status.fontSize = 30;
  status.bold = true;
  status.wrap = false;
  notice.SetActive(false);
  manager.PlayerStatusText = Ref<Label>(status);
}

}  // namespace brakmoor
