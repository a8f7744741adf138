// The first scene: the state hub, the version check, and the sign-in screen it reveals.

#include "platform/audio/audio_clip.h"
#include "platform/device.h"
#include "platform/ui/binding.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"
#include "startup/game_version_handler.h"
#include "startup/login_controller.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

// A sign-in choice: a button with a caption whose colours follow the finger.
Button& Choice(SceneObject& parent, const std::string& name, const std::string& caption, Vector2 at,
               LoginController& controller, const char* down, const char* up, Ref<Image>* image, Ref<Label>* text) {
  Button& b = ui::ButtonWith(parent, name, caption, ui::Place::At(at, {520, 110}));
  auto& events = b.sceneObject().Attach<PointerEvents>();
  // The actions keep a Ref and test it on every call, so a touch does nothing once the reference
  // is empty. The method names are captured as bare pointers, so they have to be string literals
  // or otherwise outlive the button.
  Ref<Component> target(controller);
  events.pressActions.Add([target, down] { if (target) target->CallByName(down); });
  events.releaseActions.Add([target, up] { if (target) target->CallByName(up); });
  if (image) *image = Ref<Image>(b.sceneObject().FindComponent<Image>());
  // The caption is found by its child name, so "Text" has to match the name ButtonWith gives it.
  if (text) *text = Ref<Label>(b.sceneObject().transform().Find("Text")->sceneObject().FindComponent<Label>());
  return b;
}

// Hands each widget to the controller's fields as it is made. The touch and click handlers reach
// the controller by method name at run time, so a method renamed there is not caught by the
// compiler here.
void BuildSignIn(SceneObject& screen, LoginController& c) {
  using ui::Place;
  // The error line hangs on the screen and not on the choice panel, so hiding that panel leaves it
  // visible.
  c.ErrorMessage = Ref<Label>(ui::Text(screen, "ErrorMessage", "", Place::At({0, -380}, {1600, 60})));
  SceneObject& loggin = ui::Panel(screen, "Loggin", Place::At({0, 0}, {400, 400}), Color::clear());
  c.Loggin = Ref<SceneObject>(loggin);
  c.Circle = Ref<Image>(ui::Picture(loggin, "Circle", "loading-circle", Place::At({0, 0}, {160, 160})));

  SceneObject& sliderObject = ui::Panel(screen, "LoadingSlider", Place::At({0, -250}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  c.slider = Ref<Slider>(sliderObject.Attach<Slider>());

  // Each Down colour is its Up colour at about 0.7 of the brightness, so a held choice looks
  // pressed: the red of Google's button goes from 0.86 to 0.6.
  c.DownColor = {0.7f, 0.7f, 0.7f, 1};
  c.UpColor = Color::white();
  c.GoogleUpColor = {0.86f, 0.27f, 0.22f, 1};
  c.GoogleDownColor = {0.6f, 0.19f, 0.15f, 1};
  c.FacebookUpColor = {0.23f, 0.35f, 0.6f, 1};
  c.FacebookDownColor = {0.16f, 0.24f, 0.42f, 1};
  c.GuestUpColor = {0.3f, 0.3f, 0.3f, 1};
  c.GuestDownColor = {0.2f, 0.2f, 0.2f, 1};

  SceneObject& panel = ui::Panel(screen, "LoginPanel", Place::At({0, -40}, {700, 460}));
  c.LoginPanel = Ref<SceneObject>(panel);
  BindClick(Choice(panel, "GoogleButton", "SIGN IN WITH GOOGLE", {0, 140}, c, "GoogleDown", "GoogleUP", &c.GoogleImage,
                   &c.GoogleText),
            c, "OnSignInWithGoogleButton");
  BindClick(Choice(panel, "FacebookButton", "SIGN IN WITH FACEBOOK", {0, 0}, c, "FacebookDown", "FacbookUP",
                   &c.FacebookImage, &c.FacebookText),
            c, "OnSignWithFacebookClick");
  // No click is bound for the guest choice: the controller hears of it only through GuestDown and
  // GuestUP.
  Choice(panel, "GuestButton", "PLAY AS GUEST", {0, -140}, c, "GuestDown", "GuestUP", &c.GuestImage, &c.GuestText);

  // The choice panel is hidden until a social sign-in fails; these keep the social sign-ins
  // in reach meanwhile.
  BindClick(ui::ButtonWith(screen, "GoogleSignIn", "GOOGLE", Place{{1, 0}, {1, 0}, {260, 90}, {-460, 80}}), c,
            "OnSignInWithGoogleButton");
  // Both buttons are anchored to the lower-right corner. Their offsets differ by 290 and each is
  // 260 wide, which leaves 30 between them.
  BindClick(ui::ButtonWith(screen, "FacebookSignIn", "FACEBOOK", Place{{1, 0}, {1, 0}, {260, 90}, {-170, 80}}), c,
            "OnSignWithFacebookClick");
}

}  // namespace

// Lays the check, message and login screens over each other on one canvas, each filling it. The
// version handler is set up last, because every object it refers to has to exist first.
void BuildFirstScene(World& world) {
  using ui::Place;
  auto& hub = world.CreateObject("GameManager").Attach<GameManager>();
  SetCombatAssets(hub);
  SetMenuClips(hub, world.device().Subsystem<ClipLibrary>());

  SceneObject& canvas = ui::Canvas(world, "Canvas");
  SceneObject& checking = ui::Panel(canvas, "NewVersionCheck", Place::Fill());
  Image& circle = ui::Picture(checking, "Circle", "loading-circle", Place::At({0, 0}, {160, 160}));
  ui::Text(checking, "Checking", "CHECKING FOR UPDATES", Place::At({0, -140}, {800, 60}));

  SceneObject& messageScreen = ui::Panel(canvas, "VersionCheckScreen", Place::Fill());
  Label& message = ui::Text(messageScreen, "Message", "", Place::At({0, 120}, {1400, 240}), 40);
  // A child of the message screen: it can be hidden by itself to leave a message without buttons,
  // and it disappears together with the message.
  SceneObject& updateScreen = ui::Panel(messageScreen, "UpdateScreen", Place::At({0, -160}, {900, 160}), Color::clear());
  Button& update = ui::ButtonWith(updateScreen, "UpdateButton", "UPDATE", Place::At({-220, 0}, {360, 110}));
  Button& decline = ui::ButtonWith(updateScreen, "DeclineButton", "NO, THANKS", Place::At({220, 0}, {360, 110}));

  SceneObject& loginScreen = ui::Panel(canvas, "LoginScreen", Place::Fill());
  ui::Text(loginScreen, "Title", "BRAKMOOR", Place::At({0, 300}, {1200, 160}), 96);
  SceneObject& loginController = world.CreateObject("LoginController");
  BuildSignIn(loginScreen, loginController.Attach<LoginController>());
  // Sign-in starts when its object is first shown, which only a passed version check does.
  loginScreen.SetActive(false);
  // The controller's object stands outside the canvas, so hiding the login screen does not reach
  // it; without this line sign-in would begin during the version check.
  loginController.SetActive(false);

  auto& handler = world.CreateObject("GameVersionHandler").Attach<GameVersionHandler>();
  handler.LoginScreen = Ref<SceneObject>(loginScreen);
  handler.LoginController = Ref<SceneObject>(loginController);
  handler.NewVersionCheck = Ref<SceneObject>(checking);
  handler.VersionCheckScreen = Ref<SceneObject>(messageScreen);
  handler.UpdateScreen = Ref<SceneObject>(updateScreen);
  handler.Circle = Ref<Image>(circle);
  handler.Message = Ref<Label>(message);
  BindClick(update, handler, "OnUpdate");
  BindClick(decline, handler, "OnDeclineUpdate");
}

}  // namespace brakmoor
