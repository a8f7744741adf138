// Keyboard and mouse work the on-screen controls through Input: held keys hold the joystick, a
// key taps its button, the mouse drags the look field and holds fire while a level is played,
// and the keys come from the preferences. (No display is needed: the events are made here.)
#include <gtest/gtest.h>

#include <cmath>

#include "combat/arena_fixture.h"
#include "combat/player/player_movement.h"
#include "platform/ui/joystick.h"
#include "platform/window/desktop_controls.h"

namespace brakmoor {
namespace {

std::vector<ControlAction> Actions() {
  using K = ControlKind;
  return {
      {"MoveForward", K::Move, "W,Up", {}, {0, 1}},
      {"Fire", K::Hold, "Mouse Left", {"FireButton"}, {}},
      {"Crouch", K::Tap, "C", {"CrouchButton"}, {}},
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
      controls->Step();
      a.Frames(1);
    }
  }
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

TEST_F(Controls, AKeyTapsItsButtonAndTheMouseTurnsAndFires) {
  Make();
  Frames(2);
  controls->Handle(Key(SDLK_c, true));
  controls->Handle(Key(SDLK_c, false));
  Frames(3);
  EXPECT_TRUE(a.animator().GetBool("Crouch"));

  const float yaw = a.player->transform().eulerAngles().y;
  controls->Handle(Mouse(SDL_MOUSEMOTION, 100));
  Frames(3);
  float turned = a.player->transform().eulerAngles().y - yaw;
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
  a.t.device->prefs().SetString("Controls.Crouch", "X");
  a.t.device->prefs().SetString("Controls.MoveForward", "NoSuchKey");
  Make();
  EXPECT_EQ(controls->KeysOf(2), std::vector<SDL_Keycode>{SDLK_x});
  EXPECT_EQ(controls->KeysOf(0), (std::vector<SDL_Keycode>{SDLK_w, SDLK_UP}));  // unknown: the defaults
  EXPECT_TRUE(a.t.log().Contains("the keys \"NoSuchKey\" of MoveForward are not known; using W,Up"));
  EXPECT_EQ(a.t.device->prefs().GetString("Controls.Fire"), "Mouse Left");  // defaults written for a player
  Frames(2);
  controls->Handle(Key(SDLK_c, true));
  Frames(3);
  EXPECT_FALSE(a.animator().GetBool("Crouch"));
  controls->Handle(Key(SDLK_x, true));
  Frames(3);
  EXPECT_TRUE(a.animator().GetBool("Crouch"));
}

}  // namespace
}  // namespace brakmoor
