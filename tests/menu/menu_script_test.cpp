// A player's session as a script: start-up, the menu, a consumable and a rifle bought, the
// rifle equipped, a level launched, back in the menu.
#include "menu/menu_fixture.h"

namespace brakmoor {
namespace {

using MenuScript = test::MenuFixture;

TEST_F(MenuScript, BuyEquipLaunchAndReturn) {
  Wire();
  device().Boot();
  WaitForMenu();
  // The closing gold check rests on this amount: 100 less 40 for the rifle and 2 for the knife
  // leaves 58.
  Give(Stat::Gold, 100);
  // The commands run in order. The last three checks repeat after the return to the menu, to show
  // that purchases and equipment survive the trip through a level.
  const char* script = R"(
wait-scene MainMenu
expect-active LoaderScreen false
click ConsumableTab
click knifeBuy
wait 0.2
expect-text knifeAmount 1
click WeaponTab
click ar15Tab
click ar15Purchase
wait 0.2
expect-active ar15Equip true
click ar15Equip
click Slot2
expect-text Weapon2Text AR-15
expect-text ar15Equip EQUIPPED
click Canvas/WeaponPanel/CloseButton
click CampaignButton
click Level1.1
expect-active LoadScreen true
wait-scene Level1.1
wait 1
expect-text EnemiesCounting "ALIVE 5  / TOTAL 5"
click PauseButton
expect-active PausePanel true
click LevelUI/PausePanel/MainMenuButton
expect-active LoadScreen true
wait-scene MainMenu
wait 0.5
expect-text Weapon2Text AR-15
expect-text Gold 58
expect-text knifeAmount 1
)";
  ScriptRunner runner(device(), script, "session");
  runner.SetOutput([](const std::string&) {});
  // Each step is followed by a frame so that the game can react. The limit of 3000 frames, 50 s at
  // 60 a second, ends a script that never finishes.
  for (int i = 0; i < 3000 && runner.Step() == ScriptRunner::Status::Running; ++i) Frames(1);
  EXPECT_EQ(runner.status(), ScriptRunner::Status::Finished) << runner.error();
  // Slot2 is position 1 of the list, which now holds 4, the number of the rifle just bought.
  EXPECT_EQ(Hub()->equippedWeapon, (std::vector<std::int32_t>{0, 4, 0}));
  EXPECT_EQ(Hub()->level, "Level1.1");
}

TEST_F(MenuScript, ARowBelowAListsWindowIsReachedByScrolling) {
  Wire();
  device().Boot();
  WaitForMenu();
  Give(Stat::MulHeadshot, 300);  // the last multiplayer mission done: its claim button shows
  // Loads the menu scene again once the statistic has been read back, so the mission page is built
  // with the mission already done.
  device().scenes().LoadInBackground(1);
  WaitForMenu();
  const std::string list = "Canvas/MissionPanel/MultiplayerMissionsPage/ContentView";
  const std::string head = "click MissionTab\nclick MultiplayerMissionsTab\n";
  const std::string claim = "click " + list + "/Content/Mission15/ButtonImage\n";
  for (const bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled ? "scrolled" : "at the top");
    const std::string script = head + (scrolled ? "scroll " + list + " 2000\n" : "wait 0\n") + claim;
    ScriptRunner runner(device(), script, "session");
    for (int i = 0; i < 300 && runner.Step() == ScriptRunner::Status::Running; ++i) Frames(1);
    if (scrolled) {
      EXPECT_EQ(runner.status(), ScriptRunner::Status::Finished) << runner.error();
    } else {
      // The runner quotes the command without its line end, so the last character of claim is cut
      // off.
      EXPECT_EQ(runner.error(), "session:4: " + claim.substr(0, claim.size() - 1) + ": nothing to touch there");
    }
    Frames(2);
    // Closes the panel so that the second pass can open it again from the menu.
    Tap("Canvas/MissionPanel/CloseButton");
  }
}

}  // namespace
}  // namespace brakmoor
