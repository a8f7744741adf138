// Level launch: routing, chapter cards, locks, the launch itself and the map choice.
#include "menu/menu_fixture.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {
namespace {

TEST(LevelRouting, ChapterOneSharesOneScenePerMode) {
  // In chapter 1 the level number is dropped but the mode is kept: 1.4 loads Level1.1, and 1.4.1,
  // its survival form, loads Level1.1.1. Other chapters load the scene of their own name, even
  // 2.1.1, whose ending looks like chapter 1's.
  const std::pair<const char*, const char*> cases[] = {
      {"Level1.1", "Level1.1"},     {"Level1.4", "Level1.1"},     {"Level1.6", "Level1.1"},
      {"Level1.4.1", "Level1.1.1"}, {"Level1.1.1", "Level1.1.1"}, {"Level3.2", "Level3.2"},
      {"Level3.2.1", "Level3.2.1"}, {"Level6.6", "Level6.6"},     {"Level2.1.1", "Level2.1.1"},
  };
  for (const auto& [level, scene] : cases) EXPECT_EQ(LevelSceneName(level), scene) << level;
}

using Launch = test::MenuFixture;

TEST_F(Launch, AFreshProfileHasOnlyTheFirstLevelOfEachModeOpen) {
  ReachMenu();
  for (int c = 1; c <= 6; ++c)
    for (int l = 1; l <= 6; ++l)
      for (bool survival : {false, true}) {
        const std::string name = LevelName({c, l, survival});
        // Locks are told apart by chapter and level only, so 1.1 is open in both modes and the
        // other 70 cards are locked.
        EXPECT_EQ(Object(name + "/Lock").activeFlag(), !(c == 1 && l == 1)) << name;
        // Each chapter's cards show that chapter's picture; a lock covers the card whole.
        EXPECT_EQ(Object(name).FindComponent<Image>()->sprite, (survival ? "survival" : "chapter") + std::to_string(c));
        EXPECT_EQ(Object(name + "/Lock").FindComponent<UiRect>()->sizeOverAnchors, (Vector2{0, 0})) << name;
      }
}

TEST_F(Launch, TheArrowsPageThroughSixCards) {
  ReachMenu();
  Tap("CampaignButton");
  EXPECT_TRUE(Active("CampaignPanel"));
  EXPECT_FALSE(Active("CampaignLeft"));
  // The index counts from 0 while the cards count from 1, so four taps reach index 4, which is
  // CampaignChapter5.
  for (int i = 0; i < 4; ++i) Tap("CampaignRight");
  EXPECT_EQ(Ui().campaignIndex, 4);
  EXPECT_TRUE(Active("CampaignRight"));
  Tap("CampaignRight");  // card 4 to card 5: the right arrow goes
  EXPECT_EQ(Ui().campaignIndex, 5);
  EXPECT_TRUE(Active("CampaignChapter6"));
  EXPECT_FALSE(Active("CampaignChapter5"));
  EXPECT_FALSE(Active("CampaignRight"));
  // Called directly, because the hidden arrow cannot be tapped; the method has to hold the upper
  // limit itself.
  Ui().CampaignNavigationRight();  // on card 5: nothing
  EXPECT_EQ(Ui().campaignIndex, 5);
  Tap("CampaignLeft");
  EXPECT_EQ(Ui().campaignIndex, 4);
  EXPECT_TRUE(Active("CampaignRight"));
}

TEST_F(Launch, ReopeningAPanelAfterPagingShowsTheFirstCardAloneWithItsArrows) {
  ReachMenu();
  for (const char* mode : {"Campaign", "Survival"}) {
    SCOPED_TRACE(mode);
    const std::string m = mode;
    Tap(m + "Button");
    // Leaves the index at 5 when the panel closes, so reopening has to reset index, cards and
    // arrows together.
    for (int i = 0; i < 5; ++i) Tap(m + "Right");  // to the last card: the right arrow goes
    Tap(m + "Panel/CloseButton");
    Tap(m + "Button");
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(Active(m + "Chapter" + std::to_string(c)), c == 1) << c;
    EXPECT_FALSE(Active(m + "Left"));
    EXPECT_TRUE(Active(m + "Right"));
    Tap(m + "Right");  // and paging goes on from chapter 1
    EXPECT_TRUE(Active(m + "Chapter2"));
    EXPECT_FALSE(Active(m + "Chapter1"));
    Tap(m + "Panel/CloseButton");
  }
}

TEST_F(Launch, ALevelSetsItsChapterAndNameBeforeItsSceneLoads) {
  ReachMenu();
  // Counted from 0, so entry 2 is the third level. It is saved first, and SetChapterLevel then
  // brings the cards' locks up to date, without which the tap below would meet a locked card.
  Hub()->Campchap2[2] = true;  // level 2.3 won its way open
  Hub()->SaveLevel();
  Ui().SetChapterLevel();
  Tap("CampaignButton");
  Tap("CampaignRight");
  // Read before the tap, to serve as the baseline for the count afterwards.
  const std::int32_t clicked = BackendStat("VISITCampaignSurvivalClicked");
  Tap("Level2.3");
  EXPECT_EQ(Hub()->CampChap, 2);
  EXPECT_EQ(Hub()->level, "Level2.3");
  EXPECT_TRUE(Active("LoadScreen"));
  EXPECT_EQ(Text("LevelText"), "CHAPTER 2 LEVEL 2.3");
  EXPECT_TRUE(device().scenes().loading());
  float last = 0;
  for (int i = 0; i < 20 && device().scenes().activeSceneName() != "Level2.3"; ++i) {
    // Read before the frame runs, because the slider belongs to the menu and is gone once the
    // level's scene takes over. `last` is thus the final value the player saw.
    last = Object("LoadingSlider").FindComponent<Slider>()->value();
    Frames(1);
  }
  EXPECT_EQ(device().scenes().activeSceneName(), "Level2.3");
  EXPECT_FLOAT_EQ(last, 1.0f);
  EXPECT_EQ(BackendStat("VISITCampaignSurvivalClicked"), clicked + 1);
  EXPECT_EQ(BackendStat("VISITInsideCampaignSurvival"), 1);  // the level's manager counts its entry
  // The saved chapter is what the level reads.
  Hub()->CampChap = 0;
  Hub()->LoadChapterSelection();
  EXPECT_EQ(Hub()->CampChap, 2);
}

TEST_F(Launch, ALockedLevelStaysInTheMenu) {
  ReachMenu();
  Tap("SurvivalButton");
  Tap("Level1.2.1");
  EXPECT_TRUE(device().log().Contains("Level Is Locked"));
  EXPECT_FALSE(device().scenes().loading());
  EXPECT_FALSE(Active("LoadScreen"));
  Tap("Level1.1.1");
  EXPECT_EQ(Hub()->CampChap, 1);
  Frames(8);
  EXPECT_EQ(device().scenes().activeSceneName(), "Level1.1.1");
  // A survival level leaves 10 in the statistic where a campaign level leaves 1, so one number
  // keeps the two modes apart.
  EXPECT_EQ(BackendStat("VISITInsideCampaignSurvival"), 10);
}

TEST_F(Launch, TheMapChoiceStoresAKnownMapAndClosesThePanel) {
  ReachMenu();
  struct Case {
    std::int32_t no;
    const char* stored;
  };
  // Map numbers count from 0, so 2 stores DRMM3 and 0 stores DRMM1. 7 names no known map and finds
  // DRMM3 already stored by the case before it, so the order of the cases matters.
  const Case cases[] = {{2, "DRMM3"}, {7, "DRMM3"}, {0, "DRMM1"}};
  for (const Case& c : cases) {
    Tap("MultiplayerButton");
    // Never marked as read, the notice comes back on each visit to the page and has to be closed
    // before the map button can be reached.
    Tap("MultiplayerNotification/Box/OkayButton");
    Tap("MapSelectionButton");
    ASSERT_TRUE(Active("MapSelectionPanel"));
    Ui().MapIndex(c.no);
    EXPECT_EQ(device().prefs().ReadString("DefaultRoomMode"), c.stored) << c.no;
    EXPECT_FALSE(Active("MapSelectionPanel"));
  }
  // A map image adds one more MapIndex action to itself on every choice.
  Tap("MapSelectionButton");
  // No MapIndex has run yet, so DRMM1 from the last case stays stored and the panel stays open for
  // the second tap.
  Tap("MapSelectionPanel/1");  // adds the action
  EXPECT_EQ(device().prefs().ReadString("DefaultRoomMode"), "DRMM1");
  Tap("MapSelectionPanel/1");  // runs it
  EXPECT_EQ(device().prefs().ReadString("DefaultRoomMode"), "DRMM2");
}

}  // namespace
}  // namespace brakmoor
