// The interface of a single-player level, over the character's own game-play interface: the
// health bar, the alive counter or the countdown, the minimap, the pause button and panel,
// the two result panels, the loading panel and the no-connection panel.

#include <string>

#include "combat/level/manager_ui.h"
#include "combat/level/pause_menu.h"
#include "combat/player/player_health_ui.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "scenes/level_scene.h"
#include "scenes/ui_builder.h"

namespace brakmoor {

namespace {

using ui::Place;

constexpr Color kCurtain{0, 0, 0, 0.75f};
constexpr Color kGold{1, 0.8f, 0.2f, 1};

// A full-screen panel, hidden until the level shows it.
SceneObject& Screen(SceneObject& parent, const std::string& name, Color color = kCurtain) {
  SceneObject& o = ui::Panel(parent, name, Place::Fill(), color);
  o.SetActive(false);
  return o;
}

Label& Caption(SceneObject& panel, const std::string& text, float y) {
  return ui::Text(panel, "Title", text, Place::At({0, y}, {1000, 100}), 64);
}

// The result panel's main-menu button: time runs again and the menu loads.
void MainMenuButton(SceneObject& panel, ManagerUI& managerUi, float y) {
  Button& b = ui::ButtonWith(panel, "MainMenuButton", "MAIN MENU", Place::At({0, y}, {360, 100}));
  BindClick(b, managerUi, "MainMenu");
}

}  // namespace

LevelUi BuildLevelUi(World& world, bool survival) {
  LevelUi out;
  SceneObject& root = ui::Canvas(world, "LevelUI", 1);
  out.root = &root;

  Image& health =
      ui::Picture(root, "HealthBar", "HealthBar", Place{{0, 1}, {0, 1}, {420, 36}, {260, -50}}, {0.8f, 0.15f, 0.1f, 1});
  health.catchesPointer = false;
  health.sceneObject().Attach<PlayerHealthUI>();
  out.counter = survival
                    ? &ui::Text(root, "CountDown", "", Place{{0.5f, 1}, {0.5f, 1}, {400, 70}, {0, -200}}, 52)
                    : &ui::Text(root, "EnemiesCounting", "", Place{{0.5f, 1}, {0.5f, 1}, {600, 60}, {0, -200}}, 36);
  if (survival) {  // what the seconds count (hidden with them)
    Label& caption = ui::Text(out.counter->sceneObject(), "Caption", "TIME LEFT", Place::At({-245, 0}, {300, 60}), 30);
    caption.alignment = TextAlign::MiddleRight;
  }
  Image& map = ui::Picture(root, "MiniMap", "MiniMap", Place{{0, 1}, {0, 1}, {300, 300}, {200, -230}});  // the minimap camera's view
  map.catchesPointer = false;
  // The map follows the player, turned with its facing: the player is its centre, facing up.
  ui::Picture(map.sceneObject(), "PlayerMarker", "map-marker", Place::At({0, 0}, {40, 40}), {1, 0.8f, 0.2f, 1})
      .catchesPointer = false;

  PauseMenu& pause = root.Attach<PauseMenu>();
  ManagerUI& managerUi = root.Attach<ManagerUI>();

  BindClick(ui::ButtonWith(root, "PauseButton", "II", Place{{1, 1}, {1, 1}, {110, 110}, {-80, -80}}), pause, "Pause");
  SceneObject& paused = Screen(root, "PausePanel");
  Caption(paused, "PAUSED", 250);
  BindClick(ui::ButtonWith(paused, "ResumeButton", "RESUME", Place::At({0, 40}, {360, 100})), pause, "QuiteMenu");
  BindClick(ui::ButtonWith(paused, "MainMenuButton", "MAIN MENU", Place::At({0, -100}, {360, 100})), pause, "MainMenu");
  pause.menuScreen = &paused;

  SceneObject& complete = Screen(root, "LevelComplete");
  // Below the alive counter and the countdown, which stay on the screen under the panel.
  Caption(complete, survival ? "YOU SURVIVED" : "LEVEL COMPLETE", 250);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const float x = (static_cast<float>(i) - 1) * 260;
    ui::Text(complete, "Mission" + n + "Slot", "MISSION " + n, Place::At({x, 150}, {240, 50}), 28);
    Image& logo = ui::Picture(complete, "Mission" + n + "Logo", "MissionLogo", Place::At({x, 40}, {140, 140}), kGold);
    logo.sceneObject().SetActive(false);
    out.logos[static_cast<std::size_t>(i)] = &logo;
  }
  ui::Picture(complete, "Diamond", "Diamond", Place::At({-90, -100}, {70, 70}), {0.4f, 0.8f, 1, 1});
  out.silver = &ui::Text(complete, "SilverAmount", "0", Place::At({60, -100}, {220, 70}), 48);
  MainMenuButton(complete, managerUi, -250);
  out.complete = &complete;

  SceneObject& incomplete = Screen(root, "LevelInComplete");
  Caption(incomplete, survival ? "YOU DID NOT SURVIVE" : "LEVEL FAILED", 200);
  MainMenuButton(incomplete, managerUi, -120);
  out.incomplete = &incomplete;

  // Frozen while the device has no network.
  SceneObject& offline = Screen(root, "NoConnection");
  Caption(offline, "NO INTERNET CONNECTION", 40);
  ui::Text(offline, "Message", "The game goes on when the connection is back.", Place::At({0, -60}, {1200, 60}), 32);
  pause.InternetConnectionDisplay = &offline;

  // The loading panel lies over everything else; both main-menu buttons fill its slider.
  SceneObject& load = Screen(root, "LoadScreen", {0, 0, 0, 1});
  Caption(load, "LOADING", 120);
  SceneObject& bar = ui::Panel(load, "Slider", Place::At({0, -200}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  Slider& slider = bar.Attach<Slider>();
  slider.acceptsInput = false;
  pause.LoadScreen = managerUi.LoadScreen = &load;
  pause.slider = managerUi.slider = &slider;
  return out;
}

}  // namespace brakmoor
