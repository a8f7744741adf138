/*
 * Loads one of two small scenes in the background and checks the reported progress, what outlives
 * the swap and how unknown scenes are refused. Boot brings in the first scene; LoadInBackground
 * then returns a load object that moves on as frames run. Its progress stays under 0.9 until the
 * new scene is ready, and reaches 1 when the scenes are swapped.
 */
#include <gtest/gtest.h>

#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

Catalog TwoScenes() {
  Catalog c;
  c.AddScene("First", 0, [](World& w) {
    w.CreateObject("kept");
    w.CreateObject("plain");
  });
  c.AddScene("Second", 1, [](World& w) { w.CreateObject("second"); });
  return c;
}

TEST(SceneLoading, ProgressReachesNinetyPercentThenCompletes) {
  test::TestDevice t(TwoScenes(), 1.0f / 60, 3);
  t.device->Boot();
  auto load = t.device->scenes().LoadInBackground("Second");
  ASSERT_NE(load, nullptr);
  std::vector<float> seen;
  while (!load->isDone) {
    t.Frames(1);
    seen.push_back(load->progress);
    // Keeps a load that never completes from looping forever.
    ASSERT_LT(seen.size(), 10u);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f);  // ready, not yet swapped
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  // Written as i + 2 because size() is unsigned and size() - 2 would wrap round for a short list.
  for (std::size_t i = 0; i + 2 < seen.size(); ++i) EXPECT_LT(seen[i], 0.9f);
  EXPECT_EQ(t.device->scenes().activeSceneName(), "Second");
  EXPECT_EQ(t.device->scenes().activeBuildIndex(), 1);
}

TEST(SceneLoading, KeptObjectsSurviveAndTheRestAreDestroyed) {
  test::TestDevice t(TwoScenes(), 1.0f / 60, 1);
  t.device->Boot();
  SceneObject* kept = t.world().Find("kept");
  // Only the parent is marked as kept; the child has to survive through it.
  t.world().CreateObject("child", kept);
  t.world().KeepAcrossLoads(*kept);
  // A Ref turns false once its object is destroyed, where a plain pointer would dangle.
  Ref<SceneObject> plain(t.world().Find("plain"));
  auto load = t.device->scenes().LoadInBackground(1);
  t.Frames(3);  // ready, held one frame at 0.9, swapped
  ASSERT_TRUE(load->isDone);
  EXPECT_FALSE(plain);
  EXPECT_NE(t.world().Find("kept"), nullptr);
  EXPECT_NE(t.world().Find("kept/child"), nullptr);
  EXPECT_NE(t.world().Find("second"), nullptr);
}

TEST(SceneLoading, AnUnknownSceneIsRefusedWithAnErrorLine) {
  test::TestDevice t(TwoScenes());
  EXPECT_EQ(t.device->scenes().LoadInBackground("Nowhere"), nullptr);
  EXPECT_EQ(t.device->scenes().LoadInBackground(7), nullptr);
  EXPECT_TRUE(t.log().Contains("No scene named Nowhere"));
  EXPECT_TRUE(t.log().Contains("No scene with build index 7"));
}

}  // namespace
}  // namespace brakmoor
