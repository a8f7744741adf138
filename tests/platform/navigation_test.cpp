/*
 * Builds a small level from boxes, makes a navigation mesh of it and checks how agents walk on it
 * and which mesh points are found near a position. The boxes must exist before the mesh is built,
 * which the fixture does in its constructor; agents are added afterwards. Agents move as the
 * device runs frames, and the tests count sixty frames to a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Leaves out height, since the mesh surface an agent stands on may lie slightly off the real
// floor.
float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A 20 x 20 floor (top at y = 0) split by a wall along z = 0 that leaves a gap for x > 6, and
// a platform of its own at x = 30 that no path reaches.
class Level : public testing::Test {
 protected:
  Level() {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    // Centred at x = -2 and 16 wide, the wall spans x from -10 to 6. The floor ends at 10, which
    // leaves a gap of 4.
    Box("wall", {-2, 1.5f, 0}, {16, 3, 1});
    Box("island", {30, -0.5f, 0}, {6, 1, 6});
    EXPECT_TRUE(navigation().Build());
  }

  void Box(const std::string& name, Vector3 at, Vector3 size) {
    SceneObject& o = t.world().CreateObject(name);
    o.transform().SetPosition(at);
    o.Attach<BoxVolume>(size);
  }

  NavAgent& Agent(Vector3 at, float stopDistance = 0) {
    SceneObject& o = t.world().CreateObject("enemy");
    o.transform().SetPosition(at);
    o.Attach<BoxVolume>(Vector3{0.3f, 0.3f, 0.3f}, Vector3{0, 1.7f, 0});  // not part of the floor
    auto& a = o.Attach<NavAgent>();
    a.stopDistance = stopDistance;
    return a;
  }

  // Runs frames until the agent stands still with its path walked, or `seconds` pass.
  void Walk(NavAgent& a, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      t.Frames(1);
      // A zero velocity in the first frame does not end the wait, so an agent that has yet to set
      // off is not taken for one that has arrived.
      if (a.velocity() == Vector3::zero() && i > 0) return;
    }
  }

  NavigationWorld& navigation() { return t.device->Subsystem<NavigationWorld>(); }
  test::TestDevice t;
};

TEST_F(Level, AgentWalksAroundTheWallAtItsSpeedToTheDestination) {
  NavAgent& a = Agent({0, 0, -5});
  ASSERT_TRUE(a.SetGoal({0, 0, 5}));
  // Straight through the wall would be 10. The way round passes near x = 6.5 at z = -1 and z = 1:
  // about 7.6 + 2 + 7.6, or some 17.
  EXPECT_GT(a.distanceLeft(), 15.0f) << "the path goes round the wall's end";

  float previous = a.distanceLeft();
  for (int i = 0; i < 60 * 8 && a.distanceLeft() > 0.01f; ++i) {
    t.Frames(1);
    const Vector3 p = a.transform().position();
    ASSERT_FALSE(p.x < 6 && std::fabs(p.z) < 0.5f) << "walked through the wall at frame " << i;
    if (i > 0 && i < 60 * 4) {  // (cutting a corner within a frame makes it a little less)
      EXPECT_LE(a.velocity().magnitude(), a.speed + 1e-3f);
      EXPECT_GT(a.velocity().magnitude(), a.speed * 0.9f);
    }
    // The distance left must not grow from one frame to the next.
    EXPECT_LE(a.distanceLeft(), previous + 1e-3f);
    previous = a.distanceLeft();
  }
  // One more frame, so that the velocity read below belongs to an agent already at its goal.
  t.Frames(1);
  EXPECT_LT(FlatDistance(a.transform().position(), {0, 0, 5}), 0.05f);
  EXPECT_NEAR(a.transform().position().y, 0, 0.25f);
  EXPECT_EQ(a.velocity(), Vector3::zero());
  EXPECT_NEAR(a.distanceLeft(), 0, 0.05f);
  // It turned toward its motion: at the end it walked from the wall's end back toward -x.
  EXPECT_LT(a.transform().forward().x, -0.5f);
}

class StoppingDistance : public Level, public testing::WithParamInterface<float> {};

TEST_P(StoppingDistance, AgentStopsThatFarShortAndIsSeenMovingInItsLastMetre) {
  NavAgent& a = Agent({-5, 0, -5}, GetParam());
  ASSERT_TRUE(a.SetGoal({5, 0, -5}));
  bool movingWithinAMetre = false;
  for (int i = 0; i < 60 * 6; ++i) {
    t.Frames(1);
    movingWithinAMetre |= a.velocity() != Vector3::zero() && a.distanceLeft() <= 1;
  }
  // The goal is 10 away in a straight line, so a stopping distance of 0.5 leaves the agent at x =
  // 4.5 with 0.5 still on its path.
  EXPECT_NEAR(a.distanceLeft(), GetParam(), 0.05f);
  EXPECT_NEAR(FlatDistance(a.transform().position(), {5, 0, -5}), GetParam(), 0.05f);
  EXPECT_EQ(a.velocity(), Vector3::zero());
  // An agent that stops 2 short never comes within the last metre, so the check holds for the
  // smaller distances only.
  if (GetParam() < 1) {
    EXPECT_TRUE(movingWithinAMetre);
  }
}

INSTANTIATE_TEST_SUITE_P(Navigation, StoppingDistance, testing::Values(0.0f, 0.5f, 2.0f));

struct Unreachable {
  const char* name;
  Vector3 target;
  // Gives GoogleTest a readable name to print for a failing case in place of the struct's raw
  // bytes.
  friend void PrintTo(const Unreachable& c, std::ostream* os) { *os << c.name; }
};

class UnreachableDestination : public Level, public testing::WithParamInterface<Unreachable> {};

TEST_P(UnreachableDestination, LeavesTheAgentStanding) {
  NavAgent& a = Agent({-5, 0, -5});
  // Starts with a goal that can be reached, so that the refusal below meets an agent already on
  // its way.
  ASSERT_TRUE(a.SetGoal({5, 0, -5}));
  t.Frames(30);
  const Vector3 there = a.transform().position();

  // A refused goal also drops the old path. The agent stands still from the next frame on, which
  // is why its position is compared exactly.
  EXPECT_FALSE(a.SetGoal(GetParam().target));
  t.Frames(60);
  EXPECT_EQ(a.transform().position(), there);
  EXPECT_EQ(a.velocity(), Vector3::zero());
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(a.distanceLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Navigation, UnreachableDestination,
                         testing::Values(Unreachable{"island", {30, 0, 0}}, Unreachable{"in_the_air", {0, 40, -5}},
                                         Unreachable{"off_every_mesh", {100, 0, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Level, StoppedAgentHoldsItsPathAndResumesIt) {
  NavAgent& a = Agent({-5, 0, -5});
  ASSERT_TRUE(a.SetGoal({5, 0, -5}));
  t.Frames(60);
  // Stopping keeps the path and the distance left, so Resume can finish the walk without a new
  // goal.
  a.Stop();
  const Vector3 held = a.transform().position();
  const float left = a.distanceLeft();
  t.Frames(60);
  EXPECT_EQ(a.transform().position(), held);
  EXPECT_EQ(a.velocity(), Vector3::zero());
  EXPECT_NEAR(a.distanceLeft(), left, 1e-3f);
  a.Resume();
  Walk(a, 5);
  EXPECT_LT(FlatDistance(a.transform().position(), {5, 0, -5}), 0.05f);
}

TEST_F(Level, AgentMovedByCodeWalksOnFromWhereItWasPut) {
  NavAgent& a = Agent({-5, 0, -5});
  ASSERT_TRUE(a.SetGoal({5, 0, -5}));
  t.Frames(10);
  a.transform().SetPosition({3, 0, 5});  // across the wall now
  t.Frames(1);
  // The old path had less than 10 left, so this shows a path planned anew from where the agent was
  // put: round the wall it is about 11.6.
  EXPECT_GT(a.distanceLeft(), 10.0f);
  Walk(a, 10);
  EXPECT_LT(FlatDistance(a.transform().position(), {5, 0, -5}), 0.05f);
}

struct Sample {
  const char* name;
  Vector3 point;
  float radius;
  // Empty when no mesh point lies within the radius.
  std::optional<Vector3> expected;
  friend void PrintTo(const Sample& c, std::ostream* os) { *os << c.name; }
};

class SamplePosition : public Level, public testing::WithParamInterface<Sample> {};

TEST_P(SamplePosition, FindsTheNearestMeshPointWithinTheRadius) {
  const Sample& s = GetParam();
  const auto hit = navigation().SamplePosition(s.point, s.radius);
  // Has to be fatal: the checks below read both values.
  ASSERT_EQ(hit.has_value(), s.expected.has_value());
  if (!hit) return;
  // Within a voxel or so of where the surface really ends.
  EXPECT_NEAR(hit->position.x, s.expected->x, 0.3f);
  EXPECT_NEAR(hit->position.y, s.expected->y, 0.25f);
  EXPECT_NEAR(hit->position.z, s.expected->z, 0.3f);
  // The distance includes height: from 1.5 above the floor it is about 1.5. In the wall at z =
  // 0.25 the edge at z = 1 is nearer than the one at z = -1, so that side is chosen.
  EXPECT_NEAR(hit->distance, Distance(s.point, hit->position), 1e-4f);
  EXPECT_LE(hit->distance, s.radius);
}

// The wall is kept an agent radius (0.5) away from the walkable area: its sides are at
// z = +-0.5, so the mesh ends at z = +-1.
INSTANTIATE_TEST_SUITE_P(Navigation, SamplePosition,
                         testing::Values(Sample{"above_the_floor", {2, 1.5f, 2}, 2, Vector3{2, 0, 2}},
                                         Sample{"too_high", {2, 5, 2}, 2, std::nullopt},
                                         Sample{"inside_the_wall", {0, 0.2f, 0.25f}, 2, Vector3{0, 0, 1}},
                                         Sample{"on_the_island", {30, 0.5f, 1}, 1, Vector3{30, 0, 1}},
                                         Sample{"far_away", {100, 0, 100}, 10, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Navigation, WithoutWalkableGeometryNothingIsBuiltAndAgentsStand) {
  test::TestDevice t;
  auto& nav = t.device->Subsystem<NavigationWorld>();
  // With no geometry the build reports failure and leaves no mesh. Later goals and queries then
  // fail in the ordinary way, and the agent stays where it is.
  EXPECT_FALSE(nav.Build());
  EXPECT_EQ(nav.mesh(), nullptr);
  SceneObject& o = t.world().CreateObject("enemy");
  auto& a = o.Attach<NavAgent>();
  EXPECT_FALSE(a.SetGoal({1, 0, 1}));
  EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 10).has_value());
  t.Frames(10);
  EXPECT_EQ(o.transform().position(), Vector3::zero());
}

}  // namespace
}  // namespace brakmoor
