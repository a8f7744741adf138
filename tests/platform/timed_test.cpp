// Calls by name after a delay, and timed sequences.
#include <gtest/gtest.h>

#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Counts what reaches it through calls by name. A method can be called that way only if it is
// entered in the table that calls() returns.
class Reloader : public Component {
 public:
  int reloads = 0;
  int hits = 0;
  void StopReloading() { ++reloads; }
  void TakeHit(std::int32_t n) { hits += n; }
  const CallTable* calls() const override {
    // Static, so the table is built once, is shared by all instances and is still there after the
    // returned pointer is handed out.
    static const CallTable table({CallTable::Entry("StopReloading", &Reloader::StopReloading),
                                  CallTable::Entry("TakeHit", &Reloader::TakeHit)});
    return &table;
  }
};

struct CallFixture : ::testing::Test {
  // Half a second has an exact binary form, so five frames add up to exactly 2.5 s with no
  // rounding to blur the due frame.
  test::TestDevice t{Catalog{}, 0.5f};
  Reloader& r = t.world().CreateObject("r").Attach<Reloader>();
};

TEST_F(CallFixture, RunsAfterItsDelayOfGameTime) {
  r.CallLater("StopReloading", 2.5f);
  t.Frames(4);  // 2.0 s
  EXPECT_EQ(r.reloads, 0);
  EXPECT_TRUE(r.IsCallPending("StopReloading"));
  t.Frames(1);  // 2.5 s
  EXPECT_EQ(r.reloads, 1);
  EXPECT_FALSE(r.IsCallPending("StopReloading"));
}

TEST_F(CallFixture, HeldWhileTheTimeScaleIsZero) {
  r.CallLater("StopReloading", 1.0f);
  t.device->time().timeScale = 0;
  // Twenty frames are 10 s of real frame time, ten times the delay, yet none of it counts.
  t.Frames(20);
  EXPECT_EQ(r.reloads, 0);
  t.device->time().timeScale = 1;
  t.Frames(2);
  EXPECT_EQ(r.reloads, 1);
}

TEST_F(CallFixture, CancelledOrWithItsComponentDestroyed) {
  r.CallLater("StopReloading", 1.0f);
  r.CancelCallLater("StopReloading");
  t.Frames(4);
  EXPECT_EQ(r.reloads, 0);
  r.CallLater("StopReloading", 1.0f);
  // r refers to a destroyed component from here on and must not be used again.
  t.world().Destroy(r.sceneObject());
  t.Frames(4);  // nothing to call, nothing to crash
}

TEST_F(CallFixture, ByNameChecksTheOperationAndItsArguments) {
  EXPECT_TRUE(r.CallByName("TakeHit", {std::int32_t{3}}));
  EXPECT_EQ(r.hits, 3);
  // A float is not converted to the int32 parameter, and a missing argument gets no default; both
  // calls return false and leave hits at 3.
  EXPECT_FALSE(r.CallByName("TakeHit", {1.5f}));
  EXPECT_FALSE(r.CallByName("TakeHit"));
  EXPECT_FALSE(r.CallByName("Explode"));
  EXPECT_EQ(r.hits, 3);
  EXPECT_TRUE(t.log().Contains("No operation Explode on r"));
  r.CallLater("Explode", 0.1f);
  t.Frames(1);
  // One line from CallByName above and one from the delayed call.
  EXPECT_EQ(t.log().Count("No operation Explode on r"), 2u);
}

class Counter : public Component {
 public:
  std::vector<std::string> steps;
  // Each step is noted as it is passed, so the length of the list tells where the sequence is
  // waiting.
  Sequence Count() {
    steps.push_back("begin");
    co_await NextFrame();
    steps.push_back("next frame");
    co_await WaitSeconds(1.0);
    steps.push_back("one second");
    co_await WaitUntil([this] { return go; });
    steps.push_back("done");
  }
  bool go = false;
};

TEST(Sequences, AdvanceOncePerFrameOnGameTime) {
  test::TestDevice t{Catalog{}, 0.25f};
  Counter& c = t.world().CreateObject("c").Attach<Counter>();
  c.StartSequence(c.Count());
  // The first stretch runs before any frame does, up to the first co_await.
  EXPECT_EQ(c.steps, (std::vector<std::string>{"begin"}));
  t.Frames(1);
  EXPECT_EQ(c.steps.size(), 2u);
  t.device->time().timeScale = 0;
  t.Frames(10);
  EXPECT_EQ(c.steps.size(), 2u);
  t.device->time().timeScale = 1;
  // Four frames of 0.25 s complete the one-second wait; the ten frames at time scale zero added
  // nothing to it.
  t.Frames(4);
  EXPECT_EQ(c.steps.size(), 3u);
  // Time alone does not end WaitUntil: the sequence stays put until go is set.
  t.Frames(3);
  EXPECT_EQ(c.steps.size(), 3u);
  c.go = true;
  t.Frames(1);
  EXPECT_EQ(c.steps.back(), "done");
}

TEST(Sequences, StopWithTheirObjectOrOnRequest) {
  test::TestDevice t{Catalog{}, 0.25f};
  Counter& a = t.world().CreateObject("a").Attach<Counter>();
  Counter& b = t.world().CreateObject("b").Attach<Counter>();
  a.StartSequence(a.Count());
  const SequenceId id = b.StartSequence(b.Count());
  // The two ways to stop are tried side by side: a by making its object inactive, b by the id that
  // StartSequence returned.
  a.sceneObject().SetActive(false);
  b.StopSequence(id);
  // 2.5 s would take a running sequence past both of its first waits, so a list still holding only
  // "begin" means it stopped.
  t.Frames(10);
  EXPECT_EQ(a.steps.size(), 1u);
  EXPECT_EQ(b.steps.size(), 1u);
  Counter& c = t.world().CreateObject("c").Attach<Counter>();
  c.StartSequence(c.Count());
  t.world().Destroy(c.sceneObject());
  t.Frames(10);  // the sequence went with its owner
}

}  // namespace
}  // namespace brakmoor
