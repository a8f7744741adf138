// A new player's first session, played with the keyboard and the mouse as SDL reports them to
// the game's own controls, in the window: start and sign in as a guest, buy a rifle and equip
// it, launch Level1.1, play it (walk, turn, switch to the new rifle, fire, pause and resume)
// to its end, see the result panel, and go back to the menu. Nothing is touched but through
// the window's events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "apps/brakmoor/desktop_bindings.h"
#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "menu/menu_fixture.h"
#include "platform/camera.h"
#include "platform/interface/interface_writer.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/ui_rect.h"
#include "platform/window/desktop_controls.h"
#include "scenes/sprite_art.h"
#include "state/statistic_families.h"
#include "window/gl_window.h"

namespace brakmoor {
namespace {

constexpr float kDegreesPerMousePixel = 0.15f;  // the controls' mouse look

struct Playthrough : test::MenuFixture {
  std::unique_ptr<InterfaceWriter> writer;
  std::unique_ptr<DesktopControls> controls;
  Rendering* rendering = nullptr;

  void SetUp() override {
    BRAKMOOR_NEED_WINDOW();
    test::GlWindow::Get().Attach(device());
    rendering = &device().Subsystem<Rendering>();
    std::string error;
    auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
    ASSERT_TRUE(fonts) << error;
    writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
    writer->Install(device());
    controls = std::make_unique<DesktopControls>(device(), cli::GameControls());
    controls->SetWindowSize(test::GlWindow::kWidth, test::GlWindow::kHeight);
  }
  void TearDown() override {
    controls.reset();
    t.reset();  // the device (and its drawing) before the writer
    writer.reset();
  }

  // One frame as the client runs it: the controls step, the device runs, the window draws.
  void Frame(bool draw = false) {
    controls->Step();
    device().RunFrame();
    if (draw) rendering->Present();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame(i == frames - 1);
  }
  // Runs until `done` holds, at most `frames` frames; false when it never did.
  template <class Done>
  bool RunUntil(Done done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frame(i % 30 == 0);
    }
    return done();
  }

  void Send(SDL_Event e) { controls->Handle(e); }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Send(e);
    Frame();
    e.type = SDL_KEYUP;
    Send(e);
    Run(2);
  }
  void Hold(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Send(e);
  }
  void MouseButton(bool down, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
    Send(e);
  }
  void MouseMove(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx, e.motion.yrel = dy;
    Send(e);
  }
  // A click where the player sees the widget: the middle of its rectangle, in the window's
  // coordinates (y down).
  void Click(const std::string& path) {
    SceneObject& o = Object(path);
    ASSERT_TRUE(o.activeInScene()) << path << " is not shown";
    ScreenRect r, screen;
    ASSERT_TRUE(ScreenRectOf(o, &r));
    screen = CanvasOf(o)->screenRect();
    const Vector2 c = r.center();
    const int x = static_cast<int>(c.x * test::GlWindow::kWidth / screen.width());
    const int y = static_cast<int>(test::GlWindow::kHeight - c.y * test::GlWindow::kHeight / screen.height());
    MouseButton(true, x, y);
    Frame();
    MouseButton(false, x, y);
    Run(3);
  }
  bool Shown(const std::string& name) {
    SceneObject* o = world().Find(name);
    return o && o->activeInScene();
  }
  std::string Scene() { return device().scenes().activeSceneName(); }
};

// Degrees from `from` to `to` about the vertical, in -180..180.
float YawTo(Vector3 from, Vector3 to) {
  const float a = std::atan2(to.x, to.z) - std::atan2(from.x, from.z);
  float d = a * 180 / std::numbers::pi_v<float>;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}
float Elevation(Vector3 v) { return std::asin(std::clamp(v.normalized().y, -1.0f, 1.0f)) * 180 / std::numbers::pi_v<float>; }

TEST_F(Playthrough, ANewPlayerShopsPlaysALevelToItsEndAndComesBack) {
  // Start: the version check, the guest's sign-in, the menu.
  Wire();
  device().Boot();
  ASSERT_TRUE(RunUntil([&] { return Shown("LoginScreen"); }, 300)) << "the sign-in screen";
  ASSERT_TRUE(RunUntil([&] { return MenuReady(); }, 600)) << "the menu";
  Give(Stat::Gold, 5000);

  // The store: the AR-15 for gold, equipped in the second slot.
  Click("WeaponTab");
  Click("ar15Tab");
  Click("ar15Purchase");
  ASSERT_TRUE(RunUntil([&] { return Hub()->ar15Purchased == 1 && !Shown("PurchaseLoader"); }, 120));
  EXPECT_EQ(Hub()->GoldAmount, 5000 - Hub()->ar15Gold);
  Click("ar15Equip");
  ASSERT_TRUE(Shown("WeaponPriority")) << "the slot chooser";
  Click("Slot2");
  EXPECT_EQ(Hub()->equippedWeapon[1], 4) << "the AR-15 in the second slot";
  EXPECT_NE(Text("Weapon2Text"), Text("Weapon1Text")) << "shown under the menu";
  Click("WeaponPanel/CloseButton");

  // The first Campaign level.
  Click("CampaignButton");
  Click("Level1.1");
  ASSERT_TRUE(RunUntil([&] { return Scene() == "Level1.1" && world().FindTagged("Player"); }, 900));
  Run(30);
  ASSERT_TRUE(controls->wantsRelativeMouse()) << "the mouse looks while a level is played";
  Key(SDLK_2);  // the new rifle
  SceneObject& player = *world().FindTagged("Player");
  const Vector3 start = player.transform().position();
  Hold(SDLK_w, true);
  Run(45);
  Hold(SDLK_w, false);
  Run(2);
  EXPECT_GT(Distance(player.transform().position(), start), 1.0f) << "W walks";

  // Pause and resume with Escape.
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(Shown("PausePanel"));
  EXPECT_EQ(device().time().timeScale, 0);
  EXPECT_FALSE(controls->wantsRelativeMouse()) << "the mouse is a finger on the pause panel";
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Shown("PausePanel"));
  EXPECT_EQ(device().time().timeScale, 1);

  // Fight: turn to the nearest enemy with the mouse, fire while it is in the sights, until
  // the level ends (won or lost).
  const Camera* camera = player.FindComponentBelow<Camera>();
  ASSERT_TRUE(camera);
  bool firing = false;
  const bool ended = RunUntil(
      [&] {
        if (Shown("LevelComplete") || Shown("LevelInComplete")) return true;
        if (!controls->wantsRelativeMouse()) return false;  // the level settles
        const Vector3 eye = camera->transform().position(), look = camera->transform().forward();
        const EnemyHealth* target = nullptr;
        for (EnemyHealth* e : world().FindAllInWorld<EnemyHealth>())
          if (!e->enemyDied &&
              (!target || Distance(e->transform().position(), eye) < Distance(target->transform().position(), eye)))
            target = e;
        if (!target) return false;
        const Vector3 to = target->transform().position() + Vector3{0, 1.1f, 0} - eye;
        const float yaw = YawTo(look, to), pitch = Elevation(to) - Elevation(look);
        MouseMove(static_cast<int>(std::clamp(yaw / kDegreesPerMousePixel, -60.0f, 60.0f)),
                  static_cast<int>(std::clamp(-pitch / kDegreesPerMousePixel, -30.0f, 30.0f)));
        const bool aimed = std::abs(yaw) < 3 && std::abs(pitch) < 3;
        if (aimed != firing) MouseButton(firing = aimed);
        return false;
      },
      60 * 240);
  if (firing) MouseButton(false);
  ASSERT_TRUE(ended) << "the level ended within 4 minutes";
  const bool won = Shown("LevelComplete");
  SCOPED_TRACE(won ? "won" : "lost");
  EXPECT_EQ(won, player.FindComponent<PlayerHealth>()->health > 0);

  // The result panel is drawn and its button takes the mouse back to the menu.
  Run(150);  // the panel stays; time stands still
  const std::string panel = won ? "LevelComplete" : "LevelInComplete";
  ASSERT_TRUE(Shown(panel));
  EXPECT_FALSE(controls->wantsRelativeMouse());
  Click(panel + "/MainMenuButton");
  ASSERT_TRUE(RunUntil([&] { return MenuReady(); }, 900)) << "back in the menu";
  EXPECT_EQ(Hub()->equippedWeapon[1], 4) << "the equipment kept";
}

}  // namespace
}  // namespace brakmoor
