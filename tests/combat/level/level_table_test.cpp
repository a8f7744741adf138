/*
 * Checks how level names parse, how a parsed id becomes a briefing, how the loader writes that
 * briefing to its labels, and which manager a shared chapter scene keeps. The name tests call
 * plain functions, while the later tests build a small world on a test device and step a frame
 * wherever start steps or removals must take effect. The briefing fixture holds its labels in one
 * fixed order, so one list comparison covers them.
 */
#include <gtest/gtest.h>

#include "combat/level/level_loader_script.h"
#include "combat/level/level_manager.h"
#include "combat/level/level_table.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

TEST(LevelNames, OnlyTheSeventyTwoLevelsParse) {
  int count = 0;
  // The loops go one past both ends of the valid range, so 0 and 7 must fail while 6 chapters, 6
  // levels and 2 modes give the 72 names that parse.
  for (int c = 0; c <= 7; ++c)
    for (int l = 0; l <= 7; ++l)
      for (bool s : {false, true}) {
        const LevelId id{c, l, s};
        const auto parsed = ParseLevelName(LevelName(id));
        const bool valid = c >= 1 && c <= 6 && l >= 1 && l <= 6;
        ASSERT_EQ(parsed.has_value(), valid) << LevelName(id);
        if (parsed) {
          EXPECT_EQ(parsed->survival, s);
          ++count;
        }
      }
  EXPECT_EQ(count, 72);
  // The whole text has to match: a third part of 2, lower case, a comma, a missing separator, a
  // fourth part and a trailing space are each refused.
  for (const char* bad : {"", "Level", "Level1.1.2", "level1.1", "Level1,1", "Level11", "Level1.1.1.1", "Level1.1 "})
    EXPECT_FALSE(ParseLevelName(bad)) << bad;
}

TEST(LevelNames, BriefingsAndHeadshotTargets) {
  struct Case {
    const char* level;
    const char* title;
    int target;
  };
  // The survival name Level3.4.1 gets a title without its last part, so it reads like campaign
  // level 3.4.
  const Case cases[] = {{"Level1.1", "CHAPTER 1 LEVEL 1.1", 2}, {"Level1.3", "CHAPTER 1 LEVEL 1.3", 5},
                        {"Level3.2", "CHAPTER 3 LEVEL 3.2", 10}, {"Level3.4.1", "CHAPTER 3 LEVEL 3.4", 11},
                        {"Level6.6", "CHAPTER 6 LEVEL 6.6", 20},  {"Level5.1", "CHAPTER 5 LEVEL 5.1", 15}};
  for (const auto& c : cases) {
    const LevelBriefing b = BriefingOf(*ParseLevelName(c.level));
    EXPECT_EQ(b.title, c.title);
    EXPECT_EQ(b.headshotTarget, c.target);
    EXPECT_EQ(b.mission1, "HEADSHOT: " + std::to_string(c.target));
  }
}

struct Briefing : ::testing::Test {
  test::TestDevice t;
  std::vector<Label*> labels;
  // Members initialise in declaration order, so this must stay below the device and the label list
  // that the lambda uses.
  LevelLoaderScript& loader = [this]() -> LevelLoaderScript& {
    SceneObject& o = t.world().CreateObject("LevelLoader");
    auto& l = o.Attach<LevelLoaderScript>();
    // This order is also the order of the strings that Texts returns.
    Ref<Label>* fields[] = {&l.LevelText,     &l.Mission1Text,   &l.Mission2Text,  &l.Mission3Text,
                            &l.Mission1Reward, &l.Mission2Reward, &l.Mission3Reward};
    for (auto* f : fields) {
      labels.push_back(&t.world().CreateObject("label", &o).Attach<Label>());
      *f = Ref<Label>(labels.back());
      // The marker text shows whether the loader wrote to a label at all.
      labels.back()->text = "before";
    }
    return l;
  }();
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (auto* l : labels) out.push_back(l->text);
    return out;
  }
};

TEST_F(Briefing, ASurvivalLevelShowsItsCampaignRow) {
  loader.LoadLevelData("Level3.4.1");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"CHAPTER 3 LEVEL 3.4", "HEADSHOT: 11", "OVER 70% HEALTH",
                                               "KILL ALL ENEMIES", "200", "200", "200"}));
}

TEST_F(Briefing, AnUnknownNameChangesNothing) {
  for (const char* name : {"Level7.1", ""}) {
    loader.LoadLevelData(name);
    EXPECT_EQ(Texts(), std::vector<std::string>(7, "before"));
  }
}

TEST_F(Briefing, OneLiveInstanceAndANewOneAfterItsSceneIsGone) {
  EXPECT_EQ(LevelLoaderScript::Instance(), &loader);
  SceneObject& other = t.world().CreateObject("Other");
  other.Attach<LevelLoaderScript>();
  t.Frames(1);
  EXPECT_EQ(other.FindComponent<LevelLoaderScript>(), nullptr);  // the component removed itself
  EXPECT_EQ(LevelLoaderScript::Instance(), &loader);
  t.world().Destroy(loader.sceneObject());
  t.Frames(1);
  auto& third = t.world().CreateObject("Third").Attach<LevelLoaderScript>();
  EXPECT_EQ(LevelLoaderScript::Instance(), &third);
}

TEST(SharedChapterScene, KeepsOnlyTheLaunchedLevelsManager) {
  // The kept values are indexes from 0, and -1 means that no manager of that mode remains.
  struct Case {
    const char* level;
    int campaignKept;
    int survivalKept;
    const char* logLine;
  };
  // Level1.3 keeps campaign index 3 - 1 = 2 and Level1.6.1 keeps survival index 6 - 1 = 5, while a
  // chapter 2 level keeps none here.
  const Case cases[] = {{"Level1.3", 2, -1, "unexpectd error occur!"},
                        {"Level1.6.1", -1, 5, "unexpectd error occur"},
                        {"Level2.1", -1, -1, "unexpectd error occur"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    test::TestDevice t;
    GameManager& hub = t.world().CreateObject("GameManager").Attach<GameManager>();
    hub.level = c.level;
    std::vector<Ref<SceneObject>> campaign, survival;
    LevelManager* lm;
    {
      World::Build build(t.world());
      for (int i = 0; i < 6; ++i) {
        SceneObject& cm = t.world().CreateObject("CampaignManager" + std::to_string(i));
        // All managers start inactive, so an active one at the end was switched on by the level
        // manager.
        cm.SetActive(false);
        campaign.emplace_back(cm);
        SceneObject& sm = t.world().CreateObject("SurvivalManager" + std::to_string(i));
        sm.SetActive(false);
        survival.emplace_back(sm);
      }
      lm = &t.world().CreateObject("LevelManager").Attach<LevelManager>();
      // Both lists are filled before the first frame is stepped.
      for (int i = 0; i < 6; ++i) {
        lm->_campaignManagerItems.Item.push_back({campaign[static_cast<std::size_t>(i)]});
        lm->_surivalManagerItems.Item.push_back({survival[static_cast<std::size_t>(i)]});
      }
    }
    t.Frames(1);
    for (int i = 0; i < 6; ++i) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_EQ(static_cast<bool>(campaign[k]), i == c.campaignKept);
      EXPECT_EQ(static_cast<bool>(survival[k]), i == c.survivalKept);
      if (campaign[k]) {
        EXPECT_TRUE(campaign[k]->activeFlag());
      }
      if (survival[k]) {
        EXPECT_TRUE(survival[k]->activeFlag());
      }
    }
    // Both spellings are added up: one line when a manager is kept, two when none is.
    EXPECT_EQ(t.log().Count("unexpectd error occur") + t.log().Count("unexpectd error occur!"),
              c.campaignKept < 0 && c.survivalKept < 0 ? 2u : 1u);
    EXPECT_TRUE(t.log().Contains(c.logLine));
  }
}

}  // namespace
}  // namespace brakmoor
