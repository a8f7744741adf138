// The pre-match lobby: a small walled arena with a little cover and 21 spawn points, the
// lobby manager with the countdown label and the loading cover, and the four lobby avatars
// (one per character) that members spawn through the room service.

#include <cmath>
#include <string>

#include "combat/player/fixed_touch_field.h"
#include "multiplayer/lobby_player.h"
#include "multiplayer/match/avatar_view.h"
#include "multiplayer/player_lobby_manager.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/render/figure.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"
#include "scenes/model_parts.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"

namespace brakmoor {
namespace {

using ui::Place;

constexpr float kLobbySize = 30;
constexpr float kSpawnRing = 9;  // spawn points stand on a ring around the centre

GameObject& BuildLobbyAvatar(World& world, int character) {
  GameObject& avatar = world.CreateObject(kLobbyAvatarTemplates[character]);
  avatar.SetTag("Player");
  GameObject& lookTarget = Point(avatar, "cameraLookTarget", {0, 1.45f, 0});
  GameObject& cameraObject = Point(avatar, "Main Camera", {0.6f, 2.45f, -3});
  cameraObject.AddComponent<Camera>();
  cameraObject.AddComponent<AudioListener>();
  auto& camera = cameraObject.AddComponent<LobbyPlayerCameraScript>();
  camera.player = Ref<GameObject>(avatar);
  camera.cameraLookTarget = Ref<GameObject>(lookTarget);

  GameObject& controls = world.CreateObject("GamePlay UI", &avatar);
  controls.AddComponent<Canvas>();
  GameObject& look = ui::Panel(controls, "TouchField", Place{{0.4f, 0}, {1, 1}, {0, 0}, {0, 0}}, Color::clear());
  auto& touch = look.AddComponent<FixedTouchField>();
  camera.touchField = Ref<FixedTouchField>(touch);
  GameObject& fixed = JoystickWidget(controls, "FixedJoystick", JoystickKind::Fixed);
  GameObject& floating = JoystickWidget(controls, "FloatingJoystick", JoystickKind::Floating);
  GameObject& variable = JoystickWidget(controls, "VariableJoystick", JoystickKind::Variable);
  Button& leave = ui::ButtonWith(controls, "LeaveLobbyButton", "LEAVE", Place{{1, 1}, {1, 1}, {200, 80}, {-120, -60}});
  Button& pause = ui::ButtonWith(controls, "PauseCountButton", "HOLD", Place{{1, 1}, {1, 1}, {200, 80}, {-340, -60}});
  GameObject& pauseScreen = ui::Panel(controls, "PauseScreen", Place::Fill(), {0, 0, 0, 0.6f});
  Button& resume = ui::ButtonWith(pauseScreen, "ResumeButton", "RESUME", Place::At({0, 0}, {300, 90}));
  pauseScreen.SetActive(false);
  GameObject& nameCanvas = Point(avatar, "NameCanvas", {0, 2.1f, 0});
  nameCanvas.AddComponent<Canvas>();
  Label& name = ui::Text(nameCanvas, "PlayerTeamText", "", Place::At({0, 0}, {300, 40}), 24);

  auto& footSteps = world.CreateObject("FootSteps", &avatar).AddComponent<SoundSource>();
  footSteps.mixerGroup = "SFX";
  footSteps.spatialBlend = 1;
  avatar.AddComponent<CapsuleVolume>(0.35f, 1.7f, Vector3{0, 0.85f, 0});
  avatar.AddComponent<AnimationController>(PlayerAnimationGraph());
  avatar.AddComponent<Figure>().look = PlayerFigureLook(character);
  avatar.AddComponent<AvatarViewSync>();  // the other members' copies follow the owner's
  avatar.AddComponent<LobbyPlayerAnimation>();
  avatar.AddComponent<LobbyTimeCountDown>();
  auto& controller = avatar.AddComponent<LobbyPlayerController>();
  controller.mainCam = Ref<GameObject>(cameraObject);
  controller.cameraScript = Ref<LobbyPlayerCameraScript>(camera);
  controller.cameraLookTarget = Ref<GameObject>(lookTarget);
  controller.GamePlayUI = Ref<GameObject>(controls);
  controller.PauseScreen = Ref<GameObject>(pauseScreen);
  controller.FixedJoystickObject = Ref<GameObject>(fixed);
  controller.FloatingJoystickObject = Ref<GameObject>(floating);
  controller.VariableJoystickObject = Ref<GameObject>(variable);
  controller.footStepAudioSource = Ref<SoundSource>(footSteps);
  controller.PlayerTeamText = Ref<Label>(name);
  BindClick(leave, controller, "LeaveLobby");
  BindClick(pause, controller, "MakePause");
  BindClick(resume, controller, "Resume");
  return avatar;
}

}  // namespace

void RegisterLobbyTemplates(Catalog& catalog) {
  for (int c = 0; c < 4; ++c)
    catalog.AddTemplate(kLobbyAvatarTemplates[c], [c](World& w) -> GameObject& { return BuildLobbyAvatar(w, c); });
}

void BuildPlayersLobbyScene(World& world) {
  constexpr float kHalf = kLobbySize / 2;
  constexpr Color kWall{0.42f, 0.4f, 0.36f, 1};
  Block(world, "Ground", {0, -0.5f, 0}, {kLobbySize, 1, kLobbySize}, {0.33f, 0.3f, 0.24f, 1})
      .GetComponent<PrimitiveMesh>()
      ->surface = MeshSurface::Dirt;
  Block(world, "WallNorth", {0, 2, kHalf}, {kLobbySize, 4, 1}, kWall);
  Block(world, "WallSouth", {0, 2, -kHalf}, {kLobbySize, 4, 1}, kWall);
  Block(world, "WallEast", {kHalf, 2, 0}, {1, 4, kLobbySize}, kWall);
  Block(world, "WallWest", {-kHalf, 2, 0}, {1, 4, kLobbySize}, kWall);
  Block(world, "Crates", {0, 0.6f, 0}, {2.4f, 1.2f, 2.4f}, {0.4f, 0.33f, 0.22f, 1});

  GameObject& managerObject = world.CreateObject("PlayerLobbyManager");
  auto& manager = managerObject.AddComponent<PlayerLobbyManager>();
  for (const char* name : kLobbyAvatarTemplates) manager.playerTemplates.emplace_back(name);
  GameObject& points = world.CreateObject("SpawnPoints");
  for (std::size_t i = 0; i < kSpawnPoints; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(kSpawnPoints);
    GameObject& point = Point(points, "SpawnPoint" + std::to_string(i),
                              {kSpawnRing * std::sin(angle), 0, kSpawnRing * std::cos(angle)});
    manager.PlayerPosition[i] = Ref<GameObject>(point);
  }

  GameObject& canvas = ui::Canvas(world, "LobbyUI", 1);
  manager.CountDownText = Ref<Label>(ui::Text(canvas, "CountDownText", "", Place{{0.5f, 1}, {0.5f, 1}, {300, 80}, {0, -60}}, 48));
  GameObject& loading = ui::Panel(canvas, "LoadingScreen", Place::Fill(), {0.02f, 0.02f, 0.02f, 1});
  ui::Text(loading, "LoadingText", "LOADING", Place::At({0, 0}, {600, 80}), 40);
  manager.LoadingScreen = Ref<GameObject>(loading);
  GameObject& bar = ui::Panel(canvas, "LoadingSlider", Place::At({0, -300}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  manager.slider = Ref<Slider>(bar.AddComponent<Slider>());
}

}  // namespace brakmoor
