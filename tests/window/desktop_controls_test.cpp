// Keyboard, mouse and game controller work the on-screen controls through Input: held keys hold
// the joystick (and walls stop the walk), a key taps its button, the mouse drags the look field
// and holds fire while a level is played, the keys come from the preferences, and a controller's
// sticks, trigger and buttons do the same. (No display is needed: the events are made here, the
// controller is SDL's virtual one.)
#include <gtest/gtest.h>

#include <cmath>

#include "apps/brakmoor/desktop_bindings.h"
#include "combat/arena_fixture.h"
#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_movement.h"
#include "platform/physics/collider.h"
#include "platform/ui/control_looks.h"
#include "platform/ui/joystick.h"
#include "platform/ui/key_capture.h"
#include "platform/window/desktop_controls.h"

namespace brakmoor {
namespace {

std::vector<ControlAction> Actions() {
  using K = ControlKind;
  return {
      {"MoveForward", K::Move, "W,Up", {}, {0, 1}},
      {"Fire", K::Hold, "Mouse Left", {"FireButton"}, {}, SDL_CONTROLLER_BUTTON_INVALID, true},
      {"Crouch", K::Tap, "C", {"CrouchButton"}, {}, SDL_CONTROLLER_BUTTON_B},
      {"MoveBack", K::Move, "S", {}, {0, -1}},
      {"MoveRight", K::Move, "D", {}, {1, 0}},
  };
}

SDL_Event Key(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event Mouse(Uint32 type, int dx = 0, int dy = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) e.motion.xrel = dx, e.motion.yrel = dy;
  else e.button.button = SDL_BUTTON_LEFT;
  return e;
}

struct Controls : ::testing::Test {
  test::ArenaDevice a;
  std::unique_ptr<DesktopControls> controls;

  void Make() { controls = std::make_unique<DesktopControls>(*a.t.device, Actions()); }
  void MakeGames() { controls = std::make_unique<DesktopControls>(*a.t.device, cli::GameControls()); }
  ControlLooks& looks() { return a.t.device->Subsystem<ControlLooks>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // A controller's changes arrive as SDL events, as in the window.
      SDL_Event e;
      while (SDL_PollEvent(&e)) controls->Handle(e);
      controls->Step();
      a.Frames(1);
    }
  }
  float Yaw() const { return a.player->transform().eulerAngles().y; }
};

TEST_F(Controls, HeldKeysHoldTheJoystickAndWalk) {
  Make();
  Frames(2);
  ASSERT_TRUE(controls->wantsRelativeMouse());  // a level is played: the mouse looks
  const Vector3 start = a.player->transform().position();
  controls->Handle(Key(SDLK_w, true));
  Frames(30);
  EXPECT_GT(a.joystick().Vertical(), 0.9f);
  EXPECT_GT(Distance(a.player->transform().position(), start), 1.0f);
  controls->Handle(Key(SDLK_w, false));
  Frames(3);
  EXPECT_EQ(a.joystick().Vertical(), 0);
}

TEST(KeyboardWalk, WallsStopAPlayerWalkingIntoThem) {
  struct Case {
    SDL_Keycode key;
    Vector3 stopsAt;  // where the capsule's edge meets what stops it (0: not that axis)
  };
  constexpr float kWallInside = kArenaSize / 2 - 0.5f;
  const Case cases[] = {
      {SDLK_w, {0, 0, 8 - 0.3f}},      // the cover ahead
      {SDLK_s, {0, 0, -kWallInside}},  // the south wall
      {SDLK_d, {kWallInside, 0, 0}},   // the east wall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    test::ArenaDevice arena;
    DesktopControls keys(*arena.t.device, Actions());
    const float r = arena.Get<CapsuleVolume>().radius;
    keys.Handle(Key(c.key, true));
    for (int i = 0; i < 20 * 60; ++i) {
      keys.Step();
      arena.Frames(1);
    }
    const Vector3 at = arena.player->transform().position();
    EXPECT_LE(std::fabs(at.x), kWallInside - r + 1e-3f) << "inside the yard";
    EXPECT_LE(std::fabs(at.z), kWallInside - r + 1e-3f) << "inside the yard";
    if (c.stopsAt.x != 0) {
      EXPECT_NEAR(at.x, c.stopsAt.x - std::copysign(r, c.stopsAt.x), 0.05f);
    }
    if (c.stopsAt.z != 0) {
      EXPECT_NEAR(at.z, c.stopsAt.z - std::copysign(r, c.stopsAt.z), 0.05f);
    }
  }
}

TEST_F(Controls, AKeyTapsItsButtonAndTheMouseTurnsAndFires) {
  Make();
  Frames(2);
  controls->Handle(Key(SDLK_c, true));
  controls->Handle(Key(SDLK_c, false));
  Frames(3);
  EXPECT_TRUE(a.animator().ReadBool("Crouch"));

  const float yaw = Yaw();
  controls->Handle(Mouse(SDL_MOUSEMOTION, 100));
  Frames(3);
  float turned = Yaw() - yaw;
  if (turned < -180) turned += 360;
  EXPECT_NEAR(turned, 15, 3);  // 0.15 degrees a mouse pixel

  controls->Handle(Mouse(SDL_MOUSEBUTTONDOWN));
  Frames(30);
  EXPECT_NE(a.world().Find("PlayerBullet"), nullptr);  // held fire shoots
  controls->Handle(Mouse(SDL_MOUSEBUTTONUP));
  Frames(1);
  EXPECT_FALSE(a.input().IsPressed(DesktopControls::kFirstActionPointer + 1));
}

TEST_F(Controls, KeysComeFromThePreferences) {
  a.t.device->prefs().WriteString("Controls.Crouch", "X");
  a.t.device->prefs().WriteString("Controls.MoveForward", "NoSuchKey");
  Make();
  EXPECT_EQ(controls->KeysOf(2), std::vector<SDL_Keycode>{SDLK_x});
  EXPECT_EQ(controls->KeysOf(0), (std::vector<SDL_Keycode>{SDLK_w, SDLK_UP}));  // unknown: the defaults
  EXPECT_TRUE(a.t.log().Contains("the keys \"NoSuchKey\" of MoveForward are not known; using W,Up"));
  EXPECT_EQ(a.t.device->prefs().ReadString("Controls.Fire"), "Mouse Left");  // defaults written for a player
  Frames(2);
  controls->Handle(Key(SDLK_c, true));
  Frames(3);
  EXPECT_FALSE(a.animator().ReadBool("Crouch"));
  controls->Handle(Key(SDLK_x, true));
  Frames(3);
  EXPECT_TRUE(a.animator().ReadBool("Crouch"));
}

// The touch controls step aside for the keyboard and keep working underneath; the buttons that
// stay show their key; a touch brings the touch controls back.
TEST_F(Controls, TheTouchControlsHideOnAKeyPressAndReturnOnATouch) {
  MakeGames();
  Frames(2);
  SceneObject& fire = a.Ui("FireButton");
  SceneObject& stick = a.joystick().sceneObject();
  SceneObject& knife = a.Ui("KnifeButton");
  EXPECT_TRUE(looks().touchShown());
  EXPECT_FALSE(looks().Hidden(fire));
  EXPECT_EQ(looks().KeyHint(knife), nullptr);

  controls->Handle(Key(SDLK_w, true));
  Frames(20);
  EXPECT_FALSE(looks().touchShown());
  EXPECT_TRUE(looks().Hidden(fire));
  EXPECT_TRUE(looks().Hidden(stick));
  EXPECT_TRUE(looks().Hidden(a.Ui("CrouchButton")));
  EXPECT_FALSE(looks().Hidden(knife));
  ASSERT_NE(looks().KeyHint(knife), nullptr);
  EXPECT_EQ(*looks().KeyHint(knife), "F");
  EXPECT_GT(a.joystick().Vertical(), 0.9f) << "the hidden joystick still walks";
  controls->Handle(Key(SDLK_w, false));

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  controls->Handle(finger);
  EXPECT_TRUE(looks().touchShown());
  EXPECT_FALSE(looks().Hidden(fire));
  EXPECT_EQ(looks().KeyHint(knife), nullptr);

  // At play the mouse turns and fires: it hides them again.
  controls->Handle(Mouse(SDL_MOUSEMOTION, 5));
  EXPECT_FALSE(looks().touchShown());
  controls->Handle(finger);
  controls->Handle(Mouse(SDL_MOUSEBUTTONDOWN));
  EXPECT_FALSE(looks().touchShown());
  controls->Handle(Mouse(SDL_MOUSEBUTTONUP));
}

// Keys changed in the preferences work from the next frame, and the hints follow; while a
// settings page listens for a key, the key goes to it and works nothing.
TEST_F(Controls, AChangedKeyWorksAtOnceAndAListenedKeyWorksNothing) {
  MakeGames();
  Frames(2);
  a.t.device->prefs().WriteString("Controls.Crouch", "X");
  a.t.device->prefs().WriteString("Controls.Knife", "K");
  Frames(1);
  controls->Handle(Key(SDLK_c, true));
  controls->Handle(Key(SDLK_c, false));
  Frames(3);
  EXPECT_FALSE(a.animator().ReadBool("Crouch"));
  controls->Handle(Key(SDLK_x, true));
  ASSERT_NE(looks().KeyHint(a.Ui("KnifeButton")), nullptr);
  EXPECT_EQ(*looks().KeyHint(a.Ui("KnifeButton")), "K");

  KeyCapture& capture = a.t.device->Subsystem<KeyCapture>();
  capture.Listen();
  controls->Handle(Key(SDLK_x, false));
  controls->Handle(Key(SDLK_x, true));  // a tap of crouch again, but listened for
  controls->Handle(Key(SDLK_x, false));
  Frames(3);
  EXPECT_TRUE(a.animator().ReadBool("Crouch")) << "crouched once, not stood up by the listened key";
  EXPECT_EQ(capture.Take(), std::optional<std::string>("X"));
  capture.Listen();
  controls->Handle(Mouse(SDL_MOUSEBUTTONDOWN));
  EXPECT_EQ(capture.Take(), std::optional<std::string>("Mouse Left"));
  controls->Handle(Mouse(SDL_MOUSEBUTTONUP));
}

TEST_F(Controls, TheMouseTurnsBySensitivityAndInvertLook) {
  struct Case {
    float sensitivity;
    int invert;
    float degrees;  // turned by 100 pixels across
    float up;       // the sign of the look field's vertical drag for the mouse pushed away
  };
  const Case cases[] = {{1, 0, 15, 1}, {2, 0, 30, 1}, {0.5f, 1, 7.5f, -1}, {9, 0, 45, 1} /* at most 3 */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensitivity);
    test::ArenaDevice arena;
    arena.t.device->prefs().WriteFloat("MouseSensitivity", c.sensitivity);
    arena.t.device->prefs().WriteInt("InvertLook", c.invert);
    DesktopControls keys(*arena.t.device, Actions());
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        keys.Step();
        arena.Frames(1);
      }
    };
    frames(2);
    const float yaw = arena.player->transform().eulerAngles().y;
    keys.Handle(Mouse(SDL_MOUSEMOTION, 100));
    frames(3);
    float turned = arena.player->transform().eulerAngles().y - yaw;
    if (turned < -180) turned += 360;
    EXPECT_NEAR(turned, c.degrees, 0.2f * c.degrees);
    keys.Handle(Mouse(SDL_MOUSEMOTION, 0, -40));  // away from the player: up the screen
    keys.Step();
    arena.Frames(1);
    const float drag = arena.world().FindFirstInWorld<FixedTouchField>()->TouchDist.y;
    EXPECT_GT(drag * c.up, 0) << drag;
  }
}

TEST_F(Controls, AGameControllerMovesLooksFiresAndCrouches) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  auto axis = [&](SDL_GameControllerAxis which, Sint16 value) { SDL_JoystickSetVirtualAxis(pad, which, value); };
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);  // a trigger at rest
  Make();
  Frames(2);

  const Vector3 start = a.player->transform().position();
  axis(SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN);  // the left stick pushed forward
  Frames(30);
  EXPECT_GT(a.joystick().Vertical(), 0.9f);
  EXPECT_GT(Distance(a.player->transform().position(), start), 1.0f);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Frames(3);
  EXPECT_EQ(a.joystick().Vertical(), 0);

  const float yaw = Yaw();
  axis(SDL_CONTROLLER_AXIS_RIGHTX, SDL_JOYSTICK_AXIS_MAX);  // the right stick turns at 160 degrees a second
  Frames(15);
  axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
  Frames(2);
  float turned = Yaw() - yaw;
  if (turned < -180) turned += 360;
  EXPECT_NEAR(turned, 40, 6);

  EXPECT_EQ(a.world().Find("PlayerBullet"), nullptr);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
  Frames(30);
  EXPECT_NE(a.world().Find("PlayerBullet"), nullptr);  // the held trigger shoots
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  Frames(1);
  EXPECT_FALSE(a.input().IsPressed(DesktopControls::kFirstActionPointer + 1));

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  Frames(1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
  Frames(3);
  EXPECT_TRUE(a.animator().ReadBool("Crouch"));

  controls.reset();
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace brakmoor
