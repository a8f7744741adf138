// The results scene "PlayerGameplayCollection": the member's character on a small stage, its
// match figures, the winner banner, the 20-second countdown and the exit button.

#include <string>

#include "combat/player/fixed_touch_field.h"
#include "multiplayer/match/player_gameplay_info_manager.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/render/figure.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "scenes/model_parts.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"

namespace brakmoor {
namespace {

using ui::Place;

// The position in this array is the character index: registration, the figure's look and the
// manager's template list all rely on the same order.
constexpr const char* kResultCharacters[4] = {"ResultSoldier", "ResultSwat", "ResultGasMask", "ResultSwatGuy"};

// The index is used unchecked, so it must be 0 to 3.
SceneObject& BuildResultCharacter(World& world, int character) {
  SceneObject& figure = world.CreateObject(kResultCharacters[character]);
  auto& f = figure.Attach<Figure>();
  f.look = PlayerFigureLook(character);
  figure.Attach<GamePlayInfoPlayerRotation>();
  return figure;
}

}  // namespace

void RegisterResultTemplates(Catalog& catalog) {
  // The index is captured by value because the builder runs after the loop has ended; a reference
  // to c would dangle.
  for (int c = 0; c < 4; ++c)
    catalog.AddTemplate(kResultCharacters[c], [c](World& w) -> SceneObject& { return BuildResultCharacter(w, c); });
}

void BuildResultsScene(World& world) {
  // A centre at -0.25 and a height of 0.5 put the top of the stage at y 0, the height of
  // PlayerPosition.
  Block(world, "Stage", {0, -0.25f, 0}, {4, 0.5f, 4}, {0.3f, 0.3f, 0.32f, 1});
  SceneObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.transform().SetPosition({0, 1.4f, -4});
  cameraObject.Attach<Camera>();

  SceneObject& canvas = ui::Canvas(world, "ResultsUI", 1);
  // The clear colour replaces Panel's default of black at 0.6 alpha, which would darken the whole
  // view.
  SceneObject& look = ui::Panel(canvas, "TouchField", Place::Fill(), Color::clear());
  look.Attach<FixedTouchField>();

  SceneObject& managerObject = world.CreateObject("PlayerGameplayInfoManager");
  auto& manager = managerObject.Attach<PlayerGameplayInfoManager>();
  for (const char* name : kResultCharacters) manager.playerTemplates.emplace_back(name);
  manager.PlayerPosition = Ref<SceneObject>(Point(managerObject, "PlayerPosition", {0, 0, 0}));
  // Anchored to the middle of the right edge: with its centre 400 in from that edge and a width of
  // 700, the panel keeps a margin of 50.
  SceneObject& panel = ui::Panel(canvas, "ResultPanel", Place{{1, 0.5f}, {1, 0.5f}, {700, 760}, {-400, 0}});
  // Adds one line of the panel and returns only the value label, which starts empty for the
  // manager to fill; the caption never changes, so no reference to it is kept. Captions span x
  // -300 to 0 and values 20 to 320, inside the panel's half width of 350.
  auto row = [&panel](const std::string& name, const std::string& caption, float y) {
    ui::Text(panel, name + "Caption", caption, Place::At({-150, y}, {300, 60}), 32);
    return Ref<Label>(ui::Text(panel, name, "", Place::At({170, y}, {300, 60}), 36));
  };
  manager.Name = row("Name", "PLAYER", 300);
  manager.Kill = row("Kill", "KILLS", 200);
  manager.Damage = row("Damage", "DAMAGE", 100);
  manager.Headshot = row("Headshot", "HEADSHOTS", 0);
  manager.Rank = row("Rank", "RANK", -100);
  manager.Reward = row("Reward", "REWARD", -200);
  manager.Rank1 = Ref<Label>(ui::Text(canvas, "Rank1", "", Place{{0, 1}, {0, 1}, {240, 120}, {180, -90}}, 72));
  SceneObject& winner = ui::Text(canvas, "winnerText", "WINNER", Place{{0.5f, 1}, {0.5f, 1}, {600, 120}, {0, -90}}, 80)
                           .sceneObject();
  // Hidden at the start; the manager gets the whole object and not just the label, so it can
  // switch the banner on.
  winner.SetActive(false);
  manager.winnerText = Ref<SceneObject>(winner);
  // The seconds left, at the foot of the figures (clear of the character standing in the middle).
  ui::Text(panel, "CountDownCaption", "MENU IN", Place::At({-150, -310}, {300, 60}), 32);
  manager.CountDownText = Ref<Label>(ui::Text(panel, "CountDownText", "", Place::At({170, -310}, {300, 70}), 44));
  Button& exit = ui::ButtonWith(canvas, "ExitButton", "MENU", Place{{0.5f, 0}, {0.5f, 0}, {300, 90}, {0, 80}});
  // The handler is named by a string, so renaming the manager's method means changing this line
  // too.
  BindClick(exit, manager, "OnExitToLobbyButton");

  SceneObject& loading = ui::Panel(canvas, "LoadingScreen", Place::Fill(), {0.02f, 0.02f, 0.02f, 1});
  ui::Text(loading, "LoadingText", "LOADING", Place::At({0, 0}, {600, 80}), 40);
  // The bar and the text are children of the loading panel, so switching LoadingScreen on or off
  // takes both along.
  SceneObject& bar = ui::Panel(loading, "LoadingSlider", Place::At({0, -300}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  manager.slider = Ref<Slider>(bar.Attach<Slider>());
  manager.LoadingScreen = Ref<SceneObject>(loading);
}

}  // namespace brakmoor
