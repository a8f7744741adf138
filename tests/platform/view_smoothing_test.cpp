#include "platform/clients/view_smoothing.h"

#include <gtest/gtest.h>

namespace brakmoor {
namespace {

TEST(ViewSmoothing, ShowsBetweenUpdatesABitBehindAndCarriesOnBrieflyAfterTheLast) {
  ViewSmoothing s(0.1, 0.2);
  EXPECT_TRUE(s.Sample(0).empty());
  s.Push(1.0, {0});
  s.Push(1.05, {5});
  s.Push(1.10, {10});
  struct Case {
    double now;
    float shown;
  } cases[] = {
      {1.0, 0},       // before the oldest kept: the oldest
      {1.125, 2.5},   // halfway between the first two, 0.1 s behind
      {1.2, 10},      // the newest, reached
      {1.25, 15},     // the newest is late: the last motion goes on
      {1.5, 30},      // ... for 0.2 s, then holds
  };
  for (const Case& c : cases) EXPECT_NEAR(s.Sample(c.now)[0], c.shown, 1e-4) << c.now;
  EXPECT_FALSE(s.Push(1.07, {7}));  // older than one kept: dropped
  EXPECT_NEAR(s.Sample(1.2)[0], 10, 1e-4);
}

}  // namespace
}  // namespace brakmoor
