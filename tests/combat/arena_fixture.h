#pragma once
// A device with the state hub and the arena loaded: the equipped character stands at the
// spawn point with its camera and game-play interface, started and ready for input.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "platform/animation/animation_controller.h"
#include "platform/device.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor::test {

struct ArenaDevice {
  // `setup` prepares the hub (equipment, counts, rifle stats) before the arena loads.
  explicit ArenaDevice(const std::function<void(GameManager&)>& setup = {}, float step = 1.0f / 60.0f)
      : t(GameCatalog(), step) {
    SceneObject& o = t.world().CreateObject("GameManager");
    hub = &o.Attach<GameManager>();
    SetCombatAssets(*hub);
    t.Frames(1);  // the hub's start step
    hub->GettingData = false;
    hub->ak101 = {.damage = 20, .fireRate = 10, .clipSize = 30, .Level = 1, .ak101diamond = 0};
    if (setup) setup(*hub);
    t.device->scenes().LoadInBackground(kArenaScene);
    while (t.device->scenes().activeSceneName() != kArenaScene) t.Frames(1);
    t.Frames(1);  // the character's start steps
    player = t.world().FindTagged("Player");
  }

  World& world() { return t.world(); }
  Input& input() { return t.device->Subsystem<Input>(); }
  void Frames(int n) { t.Frames(n); }
  void Seconds(double s) {
    const double until = t.device->time().time + s;
    while (t.device->time().time < until - 1e-9) t.Frames(1);
  }
  double now() const { return t.device->time().time; }

  template <class T>
  T& Get() {
    return *player->FindComponent<T>();
  }
  AnimationController& animator() { return Get<AnimationController>(); }
  // A widget of the game-play interface by its path under "GamePlay UI".
  SceneObject& Ui(const std::string& path) { return player->transform().Find("GamePlay UI/" + path)->sceneObject(); }
  std::string Text(const std::string& path) { return Ui(path).FindComponent<Label>()->text; }
  void Tap(const std::string& path) {
    std::string why;
    if (!input().Tap(Ui(path), &why)) ADD_FAILURE() << path << ": " << why;
    Frames(1);
  }
  void Press(const std::string& path) {
    std::string why;
    if (!input().Press(Ui(path), &why)) ADD_FAILURE() << path << ": " << why;
  }
  void Release(const std::string& path) { input().Release(Ui(path)); }
  Joystick& joystick() { return *player->FindComponent<PlayerMovement>()->joystick; }

  TestDevice t;
  GameManager* hub = nullptr;
  SceneObject* player = nullptr;
};

}  // namespace brakmoor::test
