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

// Side of the square ground; the walls are placed from half of it.
constexpr float kLobbySize = 30;
// Leaves room on both sides: the crates reach about 1.7 from the centre at their corners and the
// walls begin at 14.5. Neighbouring points among 21 are about 2.7 apart, well over the 0.7 width
// of an avatar's capsule.
constexpr float kSpawnRing = 9;  // spawn points stand on a ring around the centre

// Builds an avatar that can walk, look around and pause but carries no weapons. The index is used
// unchecked and must be 0 to 3, which the registration below guarantees. Camera, controls and name
// label are made first, because the controller at the end takes references to them.
SceneObject& BuildLobbyAvatar(World& world, int character) {
  SceneObject& avatar = world.CreateObject(kLobbyAvatarTemplates[character]);
  avatar.SetTag("Player");
  SceneObject& lookTarget = Point(avatar, "cameraLookTarget", {0, 1.45f, 0});
  // Behind the avatar, a little to the side and 1 above the look target.
  SceneObject& cameraObject = Point(avatar, "Main Camera", {0.6f, 2.45f, -3});
  cameraObject.Attach<Camera>();
  cameraObject.Attach<AudioListener>();
  auto& camera = cameraObject.Attach<LobbyPlayerCameraScript>();
  camera.player = Ref<SceneObject>(avatar);
  camera.cameraLookTarget = Ref<SceneObject>(lookTarget);

  SceneObject& controls = world.CreateObject("GamePlay UI", &avatar);
  controls.Attach<Canvas>();
  // A fully transparent panel over the right 60 percent of the screen, which leaves the left side
  // to the joysticks.
  SceneObject& look = ui::Panel(controls, "TouchField", Place{{0.4f, 0}, {1, 1}, {0, 0}, {0, 0}}, Color::clear());
  auto& touch = look.Attach<FixedTouchField>();
  camera.touchField = Ref<FixedTouchField>(touch);
  // All three kinds are built and passed to the controller, so the choice between them can be made
  // while running.
  SceneObject& fixed = JoystickWidget(controls, "FixedJoystick", JoystickKind::Fixed);
  SceneObject& floating = JoystickWidget(controls, "FloatingJoystick", JoystickKind::Floating);
  SceneObject& variable = JoystickWidget(controls, "VariableJoystick", JoystickKind::Variable);
  Button& leave = ui::ButtonWith(controls, "LeaveLobbyButton", "LEAVE", Place{{1, 1}, {1, 1}, {200, 80}, {-120, -60}});
  // Offset 220 further left than LEAVE; both are 200 wide, so a gap of 20 remains.
  Button& pause = ui::ButtonWith(controls, "PauseCountButton", "HOLD", Place{{1, 1}, {1, 1}, {200, 80}, {-340, -60}});
  SceneObject& pauseScreen = ui::Panel(controls, "PauseScreen", Place::Fill(), {0, 0, 0, 0.6f});
  Button& resume = ui::ButtonWith(pauseScreen, "ResumeButton", "RESUME", Place::At({0, 0}, {300, 90}));
  // Hidden only after its button is made, so the avatar starts unpaused.
  pauseScreen.SetActive(false);
  // Placed 0.4 above the top of the 1.7 capsule so the label clears the head; the text starts
  // empty.
  SceneObject& nameCanvas = Point(avatar, "NameCanvas", {0, 2.1f, 0});
  nameCanvas.Attach<Canvas>();
  Label& name = ui::Text(nameCanvas, "PlayerTeamText", "", Place::At({0, 0}, {300, 40}), 24);

  auto& footSteps = world.CreateObject("FootSteps", &avatar).Attach<SoundSource>();
  footSteps.mixerGroup = "SFX";
  footSteps.spatialBlend = 1;
  avatar.Attach<CapsuleVolume>(0.35f, 1.7f, Vector3{0, 0.85f, 0});
  // The same shared graph as the single-player character, including the action states that an
  // unarmed avatar has no weapons for.
  avatar.Attach<AnimationController>(PlayerAnimationGraph());
  avatar.Attach<Figure>().look = PlayerFigureLook(character);
  avatar.Attach<AvatarViewSync>();  // the other members' copies follow the owner's
  avatar.Attach<LobbyPlayerAnimation>();
  avatar.Attach<LobbyTimeCountDown>();
  auto& controller = avatar.Attach<LobbyPlayerController>();
  controller.mainCam = Ref<SceneObject>(cameraObject);
  controller.cameraScript = Ref<LobbyPlayerCameraScript>(camera);
  controller.cameraLookTarget = Ref<SceneObject>(lookTarget);
  controller.GamePlayUI = Ref<SceneObject>(controls);
  controller.PauseScreen = Ref<SceneObject>(pauseScreen);
  controller.FixedJoystickObject = Ref<SceneObject>(fixed);
  controller.FloatingJoystickObject = Ref<SceneObject>(floating);
  controller.VariableJoystickObject = Ref<SceneObject>(variable);
  controller.footStepAudioSource = Ref<SoundSource>(footSteps);
  controller.PlayerTeamText = Ref<Label>(name);
  // Handlers are bound by name, so renaming one in the controller means changing the string here
  // as well.
  BindClick(leave, controller, "LeaveLobby");
  BindClick(pause, controller, "MakePause");
  BindClick(resume, controller, "Resume");
  return avatar;
}

}  // namespace

void RegisterLobbyTemplates(Catalog& catalog) {
  for (int c = 0; c < 4; ++c)
    catalog.AddTemplate(kLobbyAvatarTemplates[c], [c](World& w) -> SceneObject& { return BuildLobbyAvatar(w, c); });
}

// Lays out the arena first, then the manager with its templates and spawn points, and last the
// interface the manager refers to.
void BuildPlayersLobbyScene(World& world) {
  constexpr float kHalf = kLobbySize / 2;
  constexpr Color kWall{0.42f, 0.4f, 0.36f, 1};
  // The block is 1 thick and centred at -0.5, which puts its top at height 0, where the spawn
  // points stand. The lookup cannot fail, as Block has just attached the mesh.
  Block(world, "Ground", {0, -0.5f, 0}, {kLobbySize, 1, kLobbySize}, {0.33f, 0.3f, 0.24f, 1})
      .FindComponent<PrimitiveMesh>()
      ->surface = MeshSurface::Dirt;
  // Centred on the edge of the ground and 1 thick, so the inner face is at 14.5; a height of 4
  // centred at 2 stands it on the ground.
  Block(world, "WallNorth", {0, 2, kHalf}, {kLobbySize, 4, 1}, kWall);
  Block(world, "WallSouth", {0, 2, -kHalf}, {kLobbySize, 4, 1}, kWall);
  Block(world, "WallEast", {kHalf, 2, 0}, {1, 4, kLobbySize}, kWall);
  Block(world, "WallWest", {-kHalf, 2, 0}, {1, 4, kLobbySize}, kWall);
  Block(world, "Crates", {0, 0.6f, 0}, {2.4f, 1.2f, 2.4f}, {0.4f, 0.33f, 0.22f, 1});

  SceneObject& managerObject = world.CreateObject("PlayerLobbyManager");
  auto& manager = managerObject.Attach<PlayerLobbyManager>();
  // Keeps the order of the name table, so a position in the list is also the character index.
  for (const char* name : kLobbyAvatarTemplates) manager.playerTemplates.emplace_back(name);
  SceneObject& points = world.CreateObject("SpawnPoints");
  for (std::size_t i = 0; i < kSpawnPoints; ++i) {
    // Equal steps around a full circle, starting on the north side: point 0 is at x 0, z 9, and
    // with 21 points, point 7 is a third of the way round at about x 7.8, z -4.5.
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(kSpawnPoints);
    SceneObject& point = Point(points, "SpawnPoint" + std::to_string(i),
                              {kSpawnRing * std::sin(angle), 0, kSpawnRing * std::cos(angle)});
    manager.PlayerPosition[i] = Ref<SceneObject>(point);
  }

  SceneObject& canvas = ui::Canvas(world, "LobbyUI", 1);
  manager.CountDownText = Ref<Label>(ui::Text(canvas, "CountDownText", "", Place{{0.5f, 1}, {0.5f, 1}, {300, 80}, {0, -60}}, 48));
  SceneObject& loading = ui::Panel(canvas, "LoadingScreen", Place::Fill(), {0.02f, 0.02f, 0.02f, 1});
  ui::Text(loading, "LoadingText", "LOADING", Place::At({0, 0}, {600, 80}), 40);
  manager.LoadingScreen = Ref<SceneObject>(loading);
  // A sibling of the loading panel, not its child, so hiding one does not hide the other; the
  // manager holds a reference to each.
  SceneObject& bar = ui::Panel(canvas, "LoadingSlider", Place::At({0, -300}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  manager.slider = Ref<Slider>(bar.Attach<Slider>());
}

}  // namespace brakmoor
