// A new player's first session, played with the keyboard and the mouse as SDL reports them to
// the game's own controls, in the window: start and sign in as a guest, open every tab of the
// menu, buy a rifle and equip it, launch Level1.1, play it (walk, switch to the new rifle,
// pause and resume, then fight with the level pilot's eyes and judgement but keyboard-and-
// mouse hands) to the win, see the result panel, and go back to the menu. Nothing is touched
// but through the window's events.
//
// BRAKMOOR_TEST_SHOTS=FOLDER writes a screenshot of each step there (01-signin.png, ...);
// with BRAKMOOR_TEST_WINDOW=1280x720 they are at the size the game opens with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/brakmoor/desktop_bindings.h"
#include "bot/level_pilot.h"
#include "combat/player/player_health.h"
#include "platform/ui/control_looks.h"
#include "platform/ui/ui_rect.h"
#include "platform/window/desktop_controls.h"
#include "state/statistic_families.h"
#include "window/drawn_menu_fixture.h"
#include "window/keyboard_mouse_hands.h"

namespace brakmoor {
namespace {

struct Playthrough : test::DrawnMenuFixture {
  std::unique_ptr<DesktopControls> controls;
  int width = 0, height = 0;  // the window's
  int shots = 0;

  void SetUp() override {
    test::DrawnMenuFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const GameWindow& window = *test::GlWindow::Get().window;
    width = window.windowWidth(), height = window.windowHeight();
    controls = std::make_unique<DesktopControls>(device(), cli::GameControls());
    controls->SetWindowSize(width, height);
  }
  void TearDown() override {
    controls.reset();
    test::DrawnMenuFixture::TearDown();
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
  // The screen as it is now, when screenshots are asked for.
  void Shot(const std::string& name) {
    const char* folder = std::getenv("BRAKMOOR_TEST_SHOTS");
    if (!folder) return;
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", ++shots);
    std::string why;
    EXPECT_TRUE(rendering->Screenshot(std::string(folder) + "/" + number + name + ".png", &why)) << why;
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
  void MouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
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
    const int x = static_cast<int>(c.x * static_cast<float>(width) / screen.width());
    const int y = static_cast<int>(static_cast<float>(height) - c.y * static_cast<float>(height) / screen.height());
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

TEST_F(Playthrough, ANewPlayerShopsPlaysALevelToTheWinAndComesBack) {
  // Start: the version check, the guest's sign-in, the menu.
  Wire();
  device().Boot();
  ASSERT_TRUE(RunUntil([&] { return Shown("LoginScreen"); }, 300)) << "the sign-in screen";
  Shot("signin");
  ASSERT_TRUE(RunUntil([&] { return MenuReady(); }, 600)) << "the menu";
  Give(Stat::Gold, 5000);
  Run(2);
  Shot("menu");

  // Every tab of the menu shows its panel.
  const std::pair<const char*, Ref<SceneObject> PlayerInventoryUI::*> tabs[] = {
      {"StoreTab", &PlayerInventoryUI::storePanel},
      {"WeaponTab", &PlayerInventoryUI::weaponPanel},
      {"ConsumableTab", &PlayerInventoryUI::consumablePanel},
      {"CharacterTab", &PlayerInventoryUI::characterPanel},
      {"MissionTab", &PlayerInventoryUI::missionPanel},
      {"LeaderboardTab", &PlayerInventoryUI::leaderboardPanel},
      {"FriendTab", &PlayerInventoryUI::friendPanel},
      {"MessageTab", &PlayerInventoryUI::messagePanel},
      {"SettingTab", &PlayerInventoryUI::settingPanel},
      {"PlayerProfileTab", &PlayerInventoryUI::playerProfilePanel},
  };
  for (const auto& [tab, panel] : tabs) {
    Click(tab);
    Run(20);  // lists that the services fill
    SceneObject* shown = (Ui().*panel).get();
    ASSERT_TRUE(shown && shown->activeInScene()) << tab;
    std::string name = tab;
    name.erase(name.size() - 3);
    Shot("tab-" + name);
    if (name == "Character")
      for (int i = 1; i <= 3; ++i) {
        Click("CharacterTab" + std::to_string(i));
        EXPECT_TRUE(Active("Character" + std::to_string(i) + "Panel"));
        Shot("tab-Character-" + std::to_string(i));
      }
    if (name == "Setting")
      for (const std::string page : {"Controls", "Keys", "Display", "About"}) {
        Click(shown->name() + "/" + page + "Tab");
        EXPECT_TRUE(Active(shown->name() + "/" + page + "Page")) << page;
        Shot("tab-Setting-" + page);
        if (page != "Keys") continue;
        // Medicine on J, pressed as the page asks; G for the knife is the grenade's.
        Click("MedicineKeys");
        Shot("tab-Setting-Keys-listening");
        Key(SDLK_j);
        EXPECT_EQ(device().prefs().ReadString("Controls.Medicine"), "J");
        EXPECT_EQ(Text("MedicineKeys"), "J");
        Click("KnifeKeys");
        Key(SDLK_g);
        EXPECT_EQ(Text("KeysMessage"), "G IS ALREADY USED BY GRENADE");
        EXPECT_EQ(device().prefs().ReadString("Controls.Knife"), "F");
        Shot("tab-Setting-Keys-refused");
      }
    if (name == "Setting") {
      Key(SDLK_ESCAPE);  // Escape closes the open panel
    } else {
      Click(shown->name() + "/CloseButton");
    }
    EXPECT_FALSE(shown->activeInScene()) << tab << "'s panel closes";
  }

  // The store: the AR-15 for gold, equipped in the second slot.
  Click("WeaponTab");
  Click("ar15Tab");
  Click("ar15Purchase");
  ASSERT_TRUE(RunUntil([&] { return Hub()->ar15Purchased == 1 && !Shown("PurchaseLoader"); }, 120));
  EXPECT_EQ(Hub()->GoldAmount, 5000 - Hub()->ar15Gold);
  Run(2);
  Shot("store-bought");
  Click("ar15Equip");
  ASSERT_TRUE(Shown("WeaponPriority")) << "the slot chooser";
  Shot("equip-slots");
  Click("Slot2");
  EXPECT_EQ(Hub()->equippedWeapon[1], 4) << "the AR-15 in the second slot";
  EXPECT_NE(Text("Weapon2Text"), Text("Weapon1Text")) << "shown under the menu";
  Shot("equipped");
  Click("WeaponPanel/CloseButton");

  // The chapter cards of both modes, each chapter's own picture; then the first Campaign level.
  Click("SurvivalButton");
  Shot("survival");
  Click("SurvivalPanel/CloseButton");
  Click("CampaignButton");
  Shot("campaign");
  for (int chapter = 2; chapter <= 6; ++chapter) {
    Click("CampaignRight");
    EXPECT_TRUE(Active("CampaignChapter" + std::to_string(chapter)));
    Shot("campaign-chapter" + std::to_string(chapter));
  }
  for (int chapter = 5; chapter >= 1; --chapter) Click("CampaignLeft");
  ASSERT_TRUE(Active("CampaignChapter1"));
  Click("Level1.1");
  ASSERT_TRUE(RunUntil([&] { return Scene() == "Level1.1" && world().FindTagged("Player"); }, 900));
  Run(30);
  ASSERT_TRUE(controls->wantsRelativeMouse()) << "the mouse looks while a level is played";
  Key(SDLK_2);  // the new rifle
  EXPECT_EQ(Object("Slot1/UIImage").FindComponent<Image>()->sprite, "ar15") << "its slot shows its picture";
  SceneObject& player = *world().FindTagged("Player");
  const Vector3 start = player.transform().position();
  Hold(SDLK_w, true);
  Run(45);
  Hold(SDLK_w, false);
  Run(2);
  EXPECT_GT(Distance(player.transform().position(), start), 1.0f) << "W walks";
  // Played with keys: the touch controls step aside, the buttons that stay show their keys.
  const ControlLooks& looks = device().Subsystem<ControlLooks>();
  EXPECT_TRUE(looks.Hidden(Object("FireButton")));
  ASSERT_NE(looks.KeyHint(Object("MedicineButton")), nullptr);
  EXPECT_EQ(*looks.KeyHint(Object("MedicineButton")), "J") << "the key chosen in the settings";
  Shot("level");

  // Pause and resume with Escape.
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(Shown("PausePanel"));
  EXPECT_EQ(device().time().timeScale, 0);
  EXPECT_FALSE(controls->wantsRelativeMouse()) << "the mouse is a finger on the pause panel";
  Shot("pause");
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Shown("PausePanel"));
  EXPECT_EQ(device().time().timeScale, 1);

  // Fight to the win: the pilot sees and decides, the keyboard and the mouse act.
  LevelPilot pilot(device(), {.seed = 1}, std::make_unique<test::KeyboardMouseHands>(*controls));
  int frames = 0;
  const bool ended = RunUntil(
      [&] {
        if (Shown("LevelComplete") || Shown("LevelInComplete")) return true;
        if (++frames == 90) Shot("level-fight");
        pilot.Step();
        return false;
      },
      60 * 240);
  ASSERT_TRUE(ended) << "the level ended within 4 minutes";
  ASSERT_TRUE(Shown("LevelComplete")) << "won, with " << player.FindComponent<PlayerHealth>()->health << " health";
  EXPECT_GT(player.FindComponent<PlayerHealth>()->health, 0);

  // The result panel is drawn and its button takes the mouse back to the menu.
  Run(150);  // the panel stays; time stands still
  ASSERT_TRUE(Shown("LevelComplete"));
  EXPECT_FALSE(controls->wantsRelativeMouse());
  Shot("won");
  Click("LevelComplete/MainMenuButton");
  ASSERT_TRUE(RunUntil([&] { return MenuReady(); }, 900)) << "back in the menu";
  EXPECT_EQ(Hub()->equippedWeapon[1], 4) << "the equipment kept";
  Run(2);
  Shot("back-in-menu");

  // Escape at the top of the menu asks whether to quit; Escape again stays.
  Key(SDLK_ESCAPE);
  ASSERT_TRUE(Shown("QuitPopUp"));
  Shot("quit");
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Shown("QuitPopUp"));
  EXPECT_FALSE(device().quitRequested());
}

}  // namespace
}  // namespace brakmoor
