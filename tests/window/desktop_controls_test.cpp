// Keyboard, mouse and game controller work the on-screen controls through Input: held keys hold
// the joystick (and walls stop the walk), a key taps its button, the mouse drags the look field
// and holds fire while a level is played, the keys come from the preferences, and a controller's
// sticks, trigger and buttons do the same. (No display is needed: the events are made here, the
// controller is SDL's virtual one.)
#include <gtest/gtest.h>

#include <cmath>

#include "combat/arena_fixture.h"
#include "combat/player/player_movement.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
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

SDL_Event Mouse(Uint32 type, int dx = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) e.motion.xrel = dx;
  else e.button.button = SDL_BUTTON_LEFT;
  return e;
}

struct Controls : ::testing::Test {
  test::ArenaDevice a;
  std::unique_ptr<DesktopControls> controls;

  void Make() { controls = std::make_unique<DesktopControls>(*a.t.device, Actions()); }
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
