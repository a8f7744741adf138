// The first scene: the state hub, the version check, and the sign-in screen it reveals.

#include "platform/ui/binding.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"
#include "startup/game_version_handler.h"
#include "state/game_manager.h"

namespace brakmoor {

void BuildFirstScene(World& world) {
  using ui::Place;
  world.CreateObject("GameManager").AddComponent<GameManager>();

  GameObject& canvas = ui::Canvas(world, "Canvas");
  GameObject& checking = ui::Panel(canvas, "NewVersionCheck", Place::Fill());
  Image& circle = ui::Picture(checking, "Circle", "loading-circle", Place::At({0, 0}, {160, 160}));
  ui::Text(checking, "Checking", "CHECKING FOR UPDATES", Place::At({0, -140}, {800, 60}));

  GameObject& messageScreen = ui::Panel(canvas, "VersionCheckScreen", Place::Fill());
  Label& message = ui::Text(messageScreen, "Message", "", Place::At({0, 120}, {1400, 240}), 40);
  GameObject& updateScreen = ui::Panel(messageScreen, "UpdateScreen", Place::At({0, -160}, {900, 160}), Color::clear());
  Button& update = ui::ButtonWith(updateScreen, "UpdateButton", "UPDATE", Place::At({-220, 0}, {360, 110}));
  Button& decline = ui::ButtonWith(updateScreen, "DeclineButton", "NO, THANKS", Place::At({220, 0}, {360, 110}));

  GameObject& loginScreen = ui::Panel(canvas, "LoginScreen", Place::Fill());
  ui::Text(loginScreen, "Title", "BRAKMOOR", Place::At({0, 300}, {1200, 160}), 96);
  GameObject& loginController = world.CreateObject("LoginController");

  auto& handler = world.CreateObject("GameVersionHandler").AddComponent<GameVersionHandler>();
  handler.LoginScreen = Ref<GameObject>(loginScreen);
  handler.LoginController = Ref<GameObject>(loginController);
  handler.NewVersionCheck = Ref<GameObject>(checking);
  handler.VersionCheckScreen = Ref<GameObject>(messageScreen);
  handler.UpdateScreen = Ref<GameObject>(updateScreen);
  handler.Circle = Ref<Image>(circle);
  handler.Message = Ref<Label>(message);
  BindClick(update, handler, "OnUpdate");
  BindClick(decline, handler, "OnDeclineUpdate");
}

}  // namespace brakmoor
