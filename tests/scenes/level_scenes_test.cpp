// The single-player level scenes: the layouts behind them, the check of a layout file, and the
// scenes as a launch finds them (the manager of the launched level with its spawn points, the
// interface, the navigation mesh under every enemy).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/enemies/enemy_health.h"
#include "combat/level/level_table.h"
#include "combat/level/manager.h"
#include "combat/level/survival_manager.h"
#include "combat/player/mini_map_script.h"
#include "menu/player_inventory_ui.h"
#include "platform/scene_object.h"
#include "platform/navigation/navigation_world.h"
#include "platform/ui/graphic.h"
#include "scenes/level_layouts.h"
#include "support/level_device.h"

namespace brakmoor {
namespace {

// Gives 2 * 6 * 6 = 72 names, the Campaign levels first and then the survival ones, with chapters
// and levels counted from 1.
std::vector<std::string> AllLevelNames() {
  std::vector<std::string> out;
  for (bool survival : {false, true})
    for (int c = 1; c <= 6; ++c)
      for (int l = 1; l <= 6; ++l) out.push_back(LevelName({c, l, survival}));
  return out;
}

// Goes from the level to its scene and then searches that scene by level name, because several
// levels can share one scene. Returns null if either the scene or the level in it is absent.
const LevelLayout* FindLevel(const std::string& level) {
  const SceneLayout* scene = FindSceneLayout(LevelSceneName(level));
  if (!scene) return nullptr;
  for (const LevelLayout& l : scene->levels)
    if (l.level == level) return &l;
  return nullptr;
}

// For survival only the first venue counts, as those are the enemies present at launch. Campaign
// levels count every kind.
std::size_t EnemyCount(const LevelLayout& l) {
  std::size_t n = 0;
  for (const auto& kind : l.survival ? l.venues[0] : l.enemies) n += kind.size();
  return n;
}

// Of the 72 levels, the twelve of chapter 1 share two scenes, six in each. The other 60 have one
// each, and with the yard that makes 2 + 60 + 1 = 63.
TEST(LevelLayouts, EveryLevelHasItsLayoutInTheSceneItsLaunchLoads) {
  ASSERT_FALSE(LevelLayouts().empty());
  // Two shared chapter-1 scenes, one per other level, and the match yard.
  EXPECT_EQ(LevelLayouts().size(), 63u);
  EXPECT_EQ(FindSceneLayout("PlayerRoom")->spawns.size(), 21u);
  EXPECT_EQ(FindSceneLayout("Level1.1")->levels.size(), 6u);
  EXPECT_EQ(FindSceneLayout("Level1.1.1")->levels.size(), 6u);
  for (const std::string& level : AllLevelNames()) {
    const LevelLayout* l = FindLevel(level);
    ASSERT_NE(l, nullptr) << level;
    EXPECT_GT(EnemyCount(*l), 0u) << level;
    if (l->survival) {
      // Index 0 is the first kind of enemy, which each of the first three venues must contain. The
      // fourth venue is not held to this.
      for (int v = 0; v < 3; ++v) EXPECT_FALSE(l->venues[static_cast<std::size_t>(v)][0].empty()) << level;
      EXPECT_EQ(l->countdown, 100) << level;
    }
  }
}

TEST(LevelLayouts, ChaptersChangeTheGroundAndGrowInSizeAndEnemies) {
  const Ground expected[] = {Ground::Dirt,  Ground::Grass,    Ground::Grass,
                             Ground::Grass, Ground::Concrete, Ground::Concrete};
  // Both running values start at 0 and are compared strictly, so chapter 1 must be above zero and
  // every later chapter above the one before. Size is taken from a chapter's first Campaign level,
  // enemies from its sixth.
  float lastSize = 0;
  std::size_t lastEnemies = 0;
  for (int c = 1; c <= 6; ++c) {
    const SceneLayout* first = FindSceneLayout(LevelSceneName(LevelName({c, 1, false})));
    EXPECT_EQ(first->ground, expected[c - 1]) << c;
    EXPECT_EQ(FindSceneLayout(LevelSceneName(LevelName({c, 1, true})))->ground, expected[c - 1]) << c;
    EXPECT_GT(first->size, lastSize) << c;
    lastSize = first->size;
    const std::size_t enemies = EnemyCount(*FindLevel(LevelName({c, 6, false})));
    EXPECT_GT(enemies, lastEnemies) << c;
    lastEnemies = enemies;
  }
  // Bazooka soldiers join the Campaign from chapter 3.
  EXPECT_TRUE(FindLevel("Level2.6")->enemies[3].empty());
  EXPECT_FALSE(FindLevel("Level3.1")->enemies[3].empty());
}

TEST(LevelLayouts, AFileThatDoesNotFitIsRefusedWithItsReason) {
  // The cases are assembled from these pieces, so most differ from a valid file in one place only.
  // The unchanged assembly is parsed first; if it were refused, the refusals below would prove
  // nothing about their stated reasons.
  const std::string level = R"({"level":"Level2.1","player":[0,-20,0],"enemies":{"1":[[0,10]]}})";
  auto file = [](const std::string& scene) { return R"({"scenes":[)" + scene + "]}"; };
  auto scene = [&](const std::string& fields, const std::string& levels) {
    return R"({"scene":"Level2.1",)" + fields + R"(,"blocks":[],"cover":[],"levels":[)" + levels + "]}";
  };
  const std::string good = R"("chapter":2,"ground":"grass","size":60)";
  std::string error;
  ASSERT_TRUE(ParseLevelLayouts(file(scene(good, level)), &error)) << error;

  const struct {
    std::string json;
    std::string reason;
  } cases[] = {
      {"{", "not JSON"},
      {R"({"scenes":[]})", "scenes"},
      {file(scene(R"("chapter":7,"ground":"grass","size":60)", level)), "chapter 1 to 6"},
      {file(scene(R"("chapter":2,"ground":"lava","size":60)", level)), "dirt, grass or concrete"},
      {file(scene(good, R"({"level":"Level7.1","player":[0,0,0],"enemies":{}})")), "not a level name"},
      {file(scene(good, R"({"level":"Level2.1","player":[0,90,0],"enemies":{}})")), "outside the yard"},
      {file(scene(good, R"({"level":"Level2.1","player":[0,0,0],"enemies":{"1":[["a",1]]}})")), "not a number"},
      {file(scene(good, R"({"level":"Level2.1.1","player":[0,0,0],"countdown":100,"venues":[{},{}]})")), "four venues"},
      {file(scene(good, R"({"level":"Level2.1.1","player":[0,0,0],"countdown":0,"venues":[{},{},{},{}]})")),
       "countdown must be positive"},
      {file(scene(good, level) + "," + scene(good, level)), "named twice"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so a message left by the previous one cannot satisfy the search. Only
    // a fragment of the message has to match, which leaves the rest of its wording free.
    error.clear();
    EXPECT_FALSE(ParseLevelLayouts(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
  }
}

// A launched level: the manager of that level only, its enemies where the layout puts them,
// all of them on the navigation mesh, the interface wired.
class LaunchedLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(LaunchedLevel, SpawnsTheLevelsLayoutWithItsInterface) {
  const std::string level = GetParam();
  // Dereferenced without a check, so each level named in the instantiation below must have a
  // layout.
  const LevelLayout& layout = *FindLevel(level);
  test::LevelDevice d;
  d.Launch(level);
  ASSERT_NE(d.player, nullptr);
  // The launch logs this when enemies have no mesh to walk on, so the absence of the message is
  // checked before the individual positions.
  EXPECT_FALSE(d.t.device->log().Contains("no navigation mesh"));

  std::size_t expected = 0;
  if (layout.survival) {
    SurvivalManager* m = SurvivalManager::Instance();
    ASSERT_NE(m, nullptr);
    // Exactly one manager may exist. In a scene shared by several levels this shows that the
    // managers of the other levels were not created too.
    EXPECT_EQ(d.world().FindAllInWorld<SurvivalManager>().size(), 1u);
    EXPECT_EQ(m->startingTime, layout.countdown);
    EXPECT_TRUE(m->countDown && m->levelCompleteScreen && m->levelInCompleteScreen && m->silverAmount);
    for (const auto& kind : layout.venues[0]) expected += kind.size();
  } else {
    Manager* m = Manager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(d.world().FindAllInWorld<Manager>().size(), 1u);
    EXPECT_EQ(m->TotalEnemies, static_cast<int>(EnemyCount(layout)));
    EXPECT_TRUE(m->EnemiesCounting && m->levelCompleteScreen && m->levelInCompleteScreen && m->silverAmount);
    expected = EnemyCount(layout);
  }
  // The enemies in the world are counted independently of the manager's own total. In survival
  // only the first venue's enemies may be present at this point.
  const auto enemies = d.world().FindAllInWorld<EnemyHealth>();
  EXPECT_EQ(enemies.size(), expected);
  auto& navigation = d.t.device->Subsystem<NavigationWorld>();
  for (const EnemyHealth* e : enemies) {
    const Vector3 at = e->transform().position();
    // The mesh may lie up to 0.5 from the enemy's position, which allows for small differences
    // between the placed point and the mesh surface.
    const auto onMesh = navigation.SamplePosition(at, 0.5f);
    EXPECT_TRUE(onMesh) << level << " enemy at " << at.x << "," << at.z;
  }
  const Vector3 p = d.player->transform().position();
  EXPECT_NEAR(p.x, layout.player.x, 1e-3);
  // Layout positions are flat, so the layout's y is the world's z.
  EXPECT_NEAR(p.z, layout.player.y, 1e-3);

  // The minimap camera finds the spawned character and follows it.
  d.Frames(1);
  const MiniMapScript* map = d.world().FindFirstInWorld<MiniMapScript>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->player.get(), d.player);
  const Vector3 m = map->transform().position();
  EXPECT_NEAR(m.x, d.player->transform().position().x, 1e-3);
  EXPECT_NEAR(m.z, d.player->transform().position().z, 1e-3);
}

// A sample of both modes: names with three numbers are survival levels, those with two are
// Campaign levels. Level1.4 and Level1.6.1 live in shared scenes, so their launch must pick one
// level out of six.
INSTANTIATE_TEST_SUITE_P(Levels, LaunchedLevel,
                         ::testing::Values("Level1.1", "Level1.4", "Level1.6.1", "Level2.3", "Level3.5.1", "Level4.4",
                                           "Level6.6", "Level6.6.1"),
                         [](const auto& info) {
                           // Test names may not contain dots, so Level1.6.1 becomes Level1_6_1.
                           // The names must also stay distinct after the change.
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace brakmoor
