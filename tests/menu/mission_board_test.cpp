// The mission board on the real start: judging when the menu opens, the claimed look across
// visits, claims with their diamonds on the backend, the mission tabs and the level stars.
#include "menu/menu_fixture.h"
#include "menu/menu_tables.h"
#include "platform/ui/scrolling_list.h"

namespace brakmoor {
namespace {

// Tests change hub, stored or backend state, load the menu again with Revisit and then read the
// mission buttons, because counters and flags are judged while the menu opens. Button builds the
// scene path from a list's page name and a mission index, and Shown and ClaimLabel both go through
// it. Objects are looked up afresh after a visit, since the reload builds the menu scene again.
struct Board : test::MenuFixture {
  void Revisit() {
    device().scenes().LoadInBackground(1);
    WaitForMenu();
  }
  SceneObject& Button(const std::string& list, int i) {
    return Object(list + "/ContentView/Content/Mission" + std::to_string(i) + "/ButtonImage");
  }
  bool Shown(const std::string& list, int i) { return Button(list, i).activeFlag(); }
  Label& ClaimLabel(const std::string& list, int i) {
    // The claim label hangs below the button image, and the lookup is dereferenced directly, so
    // the mission must exist in the named list.
    return *Button(list, i).transform().Find("Image/Text")->sceneObject().FindComponent<Label>();
  }
};

TEST_F(Board, CountersAreJudgedAtTheirThresholdsWhenTheMenuOpens) {
  ReachMenu();
  struct Case {
    Stat stat;
    std::int32_t value;
    const char* list;
    int mission;
    bool shown;
  };
  // Pairs of rows sit on either side of a threshold: 99 headshots keep mission 1 hidden and 100
  // show it. Ten knife kills show mission 4 but leave mission 7 hidden.
  const Case cases[] = {
      {Stat::CampHeadshots, 99, "CampaignMissionsPage", 1, false},
      {Stat::CampHeadshots, 100, "CampaignMissionsPage", 1, true},
      {Stat::CampKnifeKills, 10, "CampaignMissionsPage", 4, true},
      {Stat::CampKnifeKills, 10, "CampaignMissionsPage", 7, false},
      {Stat::SurvBazookaKills, 9, "SurvivalMissionsPage", 8, false},
      {Stat::SurvBazookaKills, 10, "SurvivalMissionsPage", 8, true},
      {Stat::MulHeadshot, 300, "MultiplayerMissionsPage", 15, true},
      {Stat::MulWins, 4, "MultiplayerMissionsPage", 10, false},
  };
  for (const Case& c : cases) {
    Give(c.stat, c.value);
    Revisit();
    EXPECT_EQ(Shown(c.list, c.mission), c.shown) << c.list << " " << c.mission << " at " << c.value;
    if (c.shown) {
      EXPECT_EQ(ClaimLabel(c.list, c.mission).text, "CLAIM");
      EXPECT_EQ(ClaimLabel(c.list, c.mission).color, Color::white());
    }
  }
}

TEST_F(Board, AChapterCountsOnlyWithAllEighteenLevelMissions) {
  ReachMenu();
  ChapterMissions& chapter = Hub()->CampaignChapterMissions(3);
  // Six levels with three missions make 18 flags; all are set but level 6 mission 3, which leaves
  // 17.
  for (int l = 1; l <= 6; ++l)
    for (int m = 1; m <= 3; ++m) chapter.Flag(l, m) = !(l == 6 && m == 3);
  Hub()->SaveCampChapMission();
  Revisit();
  EXPECT_FALSE(Shown("CampaignMissionsPage", 15));  // 17 of 18

  Hub()->CampaignChapterMissions(3).lev6Mission3 = true;
  Hub()->SaveCampChapMission();
  Revisit();
  EXPECT_TRUE(Shown("CampaignMissionsPage", 15));
  // Chapter 3 belongs to mission 15, so completing it must leave the neighbouring mission 14
  // hidden.
  EXPECT_FALSE(Shown("CampaignMissionsPage", 14));
  EXPECT_FALSE(Shown("SurvivalMissionsPage", 11));  // the survival chapter is its own
}

// Campaign mission 0 (ak101 fully upgraded) pays 100, multiplayer mission 15 pays 200; each
// claim sets its own flag only, and the next visit shows it claimed and untouchable.
TEST_F(Board, AClaimPaysItsListsRewardAndStaysClaimed) {
  ReachMenu();
  // Level 4 is the top of the ak101 upgrade ladder, which campaign mission 0 waits for.
  Hub()->ak101.Level = 4;
  Hub()->SaveWeaponAk101Data();
  Give(Stat::MulHeadshot, 300);
  Give(Stat::Diamond, 1000);
  Revisit();
  ASSERT_TRUE(Shown("CampaignMissionsPage", 0));
  ASSERT_TRUE(Shown("MultiplayerMissionsPage", 15));

  Tap("MissionTab");
  Tap("MultiplayerMissionsTab");
  // The result is dropped on purpose: it takes away the sounds of the two tab taps, so the later
  // check sees the claim's sound alone.
  SoundsPlayed();
  // Mission 15 lies below the list's window: the player scrolls down to it.
  ScrollingList& list = *Object("MultiplayerMissionsPage/ContentView").FindComponent<ScrollingList>();
  // A non-empty reason means that the button cannot be touched yet, so the scroll is a real
  // precondition of the tap that follows.
  EXPECT_NE(device().Subsystem<Input>().WhyUntouchable(Button("MultiplayerMissionsPage", 15)), "");
  // Scrolling by the whole range goes to the end of the list.
  list.ScrollBy(list.range());
  Tap("MultiplayerMissionsPage/ContentView/Content/Mission15/ButtonImage");
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"ButtonUI"});
  Frames(3);
  // 1000 given plus the multiplayer reward of 200.
  EXPECT_EQ(BackendStat("Diamond"), 1200);
  // All flags of both lists are checked, so a claim that marked a wrong index or the other list
  // would show up.
  for (int i = 0; i < MultiplayerMissions::kCount; ++i) EXPECT_EQ(Hub()->multiplayerMissions.Claimed(i), i == 15) << i;
  for (int i = 0; i < CampaignMissions::kCount; ++i) EXPECT_FALSE(Hub()->campaignmissions.Claimed(i)) << i;

  Tap("CampaignMissionsTab");
  Tap("CampaignMissionsPage/ContentView/Content/Mission0/ButtonImage");
  Frames(3);
  // The second reward adds 100 to 1200, and the hub's copy must agree with the backend.
  EXPECT_EQ(BackendStat("Diamond"), 1300);
  EXPECT_EQ(Hub()->DiamondAmount, 1300);
  EXPECT_TRUE(Hub()->campaignmissions.mission0Claimed);

  // A second press in the same visit finds nothing to touch.
  std::string why;
  // The input's own Tap is called because a refusal is the expected result here and comes back as
  // false.
  EXPECT_FALSE(device().Subsystem<Input>().Tap(Button("CampaignMissionsPage", 0), &why));

  // The flags are on disk: a fresh hub value is read back on the next visit.
  Hub()->campaignmissions.mission0Claimed = false;
  Hub()->multiplayerMissions.mission15Claimed = false;
  Revisit();
  Tap("MissionTab");
  for (const auto& [list, mission] : {std::pair{"CampaignMissionsPage", 0}, {"MultiplayerMissionsPage", 15}}) {
    EXPECT_TRUE(Shown(list, mission));
    EXPECT_EQ(ClaimLabel(list, mission).text, "CLAIMED") << list;
    EXPECT_EQ(ClaimLabel(list, mission).color, Ui().claimedText) << list;
    // A claimed button stays visible, but its image no longer catches the pointer, which is why it
    // cannot be claimed twice.
    EXPECT_FALSE(Button(list, mission).FindComponent<Image>()->catchesPointer) << list;
  }
  // Mission 1 was not claimed, so the claimed look must not spread to its label.
  EXPECT_EQ(ClaimLabel("CampaignMissionsPage", 1).text, "CLAIM");
}

TEST_F(Board, TheTabsShowOneListAndAnyOtherPositionNone) {
  ReachMenu();
  const char* pages[] = {"CampaignMissionsPage", "SurvivalMissionsPage", "MultiplayerMissionsPage"};
  // Positions 2, 0 and 1 each have a page. For 3 and -1 the comparison with i fails for all three
  // pages, so every page and tab mark must be off.
  for (std::int32_t mount : {2, 0, 1, 3, -1}) {
    Ui().OnMissionTabClick(mount);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Object(pages[i]).activeFlag(), i == mount) << mount << " " << pages[i];
      EXPECT_EQ(Ui()._missionItem[static_cast<std::size_t>(i)].image->fillCenter, i == mount) << mount;
    }
  }
}

TEST_F(Board, StarsFollowTheLevelMissionFlags) {
  ReachMenu();
  auto star = [&](const std::string& level, int m) -> Color {
    return Object(level + "/Mission" + std::to_string(m)).FindComponent<Image>()->color;
  };
  // Counts the stars visited: 2 modes, 6 chapters, 6 levels and 3 missions give 216, so a
  // shortened loop cannot pass unnoticed.
  int stars = 0;
  for (bool survival : {false, true})
    for (int c = 1; c <= 6; ++c)
      for (int l = 1; l <= 6; ++l)
        for (int m = 1; m <= 3; ++m, ++stars)
          EXPECT_EQ(star(LevelName({c, l, survival}), m), Ui().missionUnompleted) << c << "." << l << " " << m;
  EXPECT_EQ(stars, 216);

  // One campaign and one survival flag are set at different places, so that a mix-up of mode,
  // chapter, level or mission lights a wrong star.
  Hub()->CampaignChapterMissions(2).lev4Mission2 = true;
  Hub()->SurvivalChapterMissions(6).lev6Mission3 = true;
  Hub()->SaveCampChapMission();
  Revisit();
  EXPECT_EQ(star("Level2.4", 2), Ui().missionCompleted);
  EXPECT_EQ(star("Level2.4", 1), Ui().missionUnompleted);
  // The suffix .1 names the survival level; the same star there must not follow the campaign flag.
  EXPECT_EQ(star("Level2.4.1", 2), Ui().missionUnompleted);
  EXPECT_EQ(star("Level6.6.1", 3), Ui().missionCompleted);
  EXPECT_EQ(star("Level6.6", 3), Ui().missionUnompleted);
}

}  // namespace
}  // namespace brakmoor
