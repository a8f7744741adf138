/*
 * Checks the axis conventions of rotations, with Y up and Z forward, and the range and
 * repeatability of random numbers. Rotations are judged mostly by where they send the forward and
 * right vectors.
 */
#include <gtest/gtest.h>

#include "platform/math.h"
#include "platform/random.h"

namespace brakmoor {
namespace {

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Rotation, DirectionsFollowYUpAndForwardZ) {
  struct Case { Vector3 euler; Vector3 forward; Vector3 right; };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}},   // positive pitch looks down
      {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::Euler(c.euler);
    ExpectNear(q * Vector3::forward(), c.forward);
    ExpectNear(q * Vector3::right(), c.right);
  }
}

TEST(Rotation, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 0}, {26, 180, 0}, {300, 45, 10}};
  for (const Vector3& e : cases) {
    // Compares rotations, not angles, because different Euler triples can describe the same
    // rotation.
    const Quaternion back = Quaternion::Euler(Quaternion::Euler(e).eulerAngles());
    EXPECT_LT(Angle(back, Quaternion::Euler(e)), 0.01f) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Rotation, LookRotationFacesTheTarget) {
  // Straight up is the hard case, being parallel to the up axis.
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {-3, 0.5f, 2}};
  for (const Vector3& d : dirs) ExpectNear(Quaternion::Facing(d) * Vector3::forward(), d.normalized());
}

TEST(RandomNumbers, AreSeededAndInRange) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const float x = a.Range(-2.0f, 3.0f);
    EXPECT_EQ(x, b.Range(-2.0f, 3.0f));
    EXPECT_GE(x, -2.0f);
    EXPECT_LE(x, 3.0f);
    const int n = a.Range(0, 4);
    // Each draw from a is matched by one from b. Leaving one out would put the generators out of
    // step and break the next comparison of x.
    b.Range(0, 4);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 4);
    EXPECT_LE(a.InUnitBall().magnitude(), 1.0f);
    b.InUnitBall();
  }
  // An empty integer range gives its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
}  // namespace brakmoor
