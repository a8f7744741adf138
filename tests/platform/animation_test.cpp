// The animation controller: parameters, transitions, direct play, timed events.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animation/animation_controller.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

using Cond = AnimationCondition;

// A soldier: walks, crouches, fires, reloads and dies on layer 0; raises the rifle on an
// upper-body layer.
AnimationGraphDesc SoldierDesc() {
  // Every test here runs on this one graph. The faulty-description cases reach into it by index,
  // so inserting or reordering parameters, states, transitions or events changes what those cases
  // spoil.
  AnimationGraphDesc d;
  // Aiming starts as true while the other parameters start at zero, false or unset, which lets a
  // test tell a declared default from a plain zero value.
  d.parameters = {AnimationParameter::Float("Speed"),       AnimationParameter::Bool("Crouch"),
                  AnimationParameter::Bool("Aiming", true), AnimationParameter::Trigger("BulletFire"),
                  AnimationParameter::Trigger("Reload"),    AnimationParameter::Trigger("Death")};
  AnimationLayer base;
  base.name = "Base";
  base.defaultState = "Idle";
  // Reloading lists ClipIn at 0.75 before ClipOut at 0.25, so events that fired in list order
  // instead of time order would show up. Spin's loop is half a test frame long, so one frame
  // covers two loops.
  base.states = {
      {.name = "Idle", .duration = 1, .loop = true},
      {.name = "Walk", .duration = 1, .loop = true, .events = {{.time = 0.5f, .operation = "Step"}}},
      {.name = "Crouch Idle", .duration = 1, .loop = true},
      {.name = "Bullet Fire", .duration = 0.5f, .events = {{.time = 0, .operation = "Shot"}}},
      {.name = "Reloading",
       .duration = 1,
       .events = {{.time = 0.75f, .operation = "ClipIn"}, {.time = 0.25f, .operation = "ClipOut"}}},
      {.name = "Spin", .duration = 0.125f, .loop = true, .events = {{.time = 0.0625f, .operation = "Step"}}},
      {.name = "Wave",
       .duration = 1,
       .events = {{.time = 0, .operation = "Say", .args = {std::string("hello")}},
                  {.time = 0.5f, .operation = "Dance"}}},
      {.name = "Death", .duration = 2},
  };
  // Order matters among transitions from one state: with Speed 0.5 and Crouch both holding, Idle
  // goes to Walk because that one is listed before Crouch Idle. Both speed comparisons are strict,
  // so at exactly 0.1 neither Idle nor Walk moves to the other.
  base.transitions = {
      {.from = "Idle", .to = "Walk", .conditions = {Cond::Greater("Speed", 0.1f)}},
      {.from = "Walk", .to = "Idle", .conditions = {Cond::Less("Speed", 0.1f)}},
      {.from = "Idle", .to = "Crouch Idle", .conditions = {Cond::IsTrue("Crouch")}},
      {.from = "Crouch Idle", .to = "Idle", .conditions = {Cond::IsFalse("Crouch")}},
      {.from = "Idle", .to = "Reloading", .conditions = {Cond::Triggered("Reload")}},
      {.from = "Bullet Fire", .to = "Idle", .exitTime = 1.0f},
      {.from = "Reloading", .to = "Idle", .exitTime = 1.0f},
      // Listed after the others: any-state transitions are still tried first.
      {.from = std::string(kAnyState),
       .to = "Bullet Fire",
       .conditions = {Cond::Triggered("BulletFire")},
       .toSelf = true},
      {.from = std::string(kAnyState), .to = "Death", .conditions = {Cond::Triggered("Death")}},
  };
  // No default state is named here, so the layer starts in Rest, the first one listed.
  AnimationLayer upper;
  upper.name = "Upper";
  upper.states = {{.name = "Rest", .duration = 1, .loop = true}, {.name = "Raise", .duration = 0.5f}};
  // The same trigger drives the base layer's Bullet Fire. It may be cleared only after both layers
  // have looked at it.
  upper.transitions = {{.from = "Rest", .to = "Raise", .conditions = {Cond::Triggered("BulletFire")}},
                       {.from = "Raise", .to = "Rest", .exitTime = 1.0f}};
  d.layers = {base, upper};
  return d;
}

// What the animation events reach: the hand and sound operations of a character.
class Hands : public Component {
 public:
  std::vector<std::string> heard;
  // Runs inside the ClipOut event, which lets a test change the controller in the middle of its
  // own step.
  std::function<void()> onClipOut;
  void Note(const std::string& what) { heard.push_back(what + "@" + std::to_string(time().time)); }
  void Step() { Note("Step"); }
  void Shot() { Note("Shot"); }
  void ClipOut() {
    // Noted before the hook runs, so the entry is there whatever the hook does to the controller.
    Note("ClipOut");
    if (onClipOut) onClipOut();
  }
  void ClipIn() { Note("ClipIn"); }
  const CallTable* calls() const override {
    // Events find their method by these names. Say is absent, so that event passes on to Voice;
    // Dance is in neither table and ends as a log line.
    static const CallTable table({CallTable::Entry("Step", &Hands::Step), CallTable::Entry("Shot", &Hands::Shot),
                                  CallTable::Entry("ClipOut", &Hands::ClipOut),
                                  CallTable::Entry("ClipIn", &Hands::ClipIn)});
    return &table;
  }
};

// A second receiver: only the first component that has an operation gets the event.
class Voice : public Component {
 public:
  std::vector<std::string> said;
  void Say(std::string s) { said.push_back(s); }
  // Written in lower case and in a separate list, so a Step that reached this component as well
  // would be noticed.
  void Step() { said.push_back("step"); }
  const CallTable* calls() const override {
    static const CallTable table({CallTable::Entry("Say", &Voice::Say), CallTable::Entry("Step", &Voice::Step)});
    return &table;
  }
};

// Game logic that reads the current state in its frame hook, as the player's movement does.
class StateWatcher : public Component {
 public:
  AnimationController* anim = nullptr;
  std::vector<std::string> seen;  // per frame, as frame hooks see it
  std::function<void(int frame)> act;

 protected:
  void OnFrame() override {
    // The state is recorded before act runs, so an entry shows what the frame began with and not
    // what act changed. The push also makes the first frame number 1.
    seen.push_back(anim->CurrentStateName());
    if (act) act(static_cast<int>(seen.size()));
  }
};

// Members are built in the order declared, and that order is also the order of attachment. Hands
// must stay ahead of Voice, or the walking steps would go to Voice. The device comes first because
// the others live in its world.
struct AnimationFixture : ::testing::Test {
  // Each frame lasts 0.25 s of game time, a value binary fractions hold exactly, so the times
  // below can be compared without tolerance.
  test::TestDevice t{Catalog{}, 0.25f};
  SceneObject& soldier = t.world().CreateObject("soldier");
  StateWatcher& watcher = soldier.Attach<StateWatcher>();
  Hands& hands = soldier.Attach<Hands>();
  Voice& voice = soldier.Attach<Voice>();
  AnimationController& anim = soldier.Attach<AnimationController>(AnimationGraph::Make(SoldierDesc()));

  // The watcher is attached before the controller exists, so its pointer can only be set here.
  AnimationFixture() { watcher.anim = &anim; }
};

// Each case spoils one place in a good graph, and Make must throw with a message that names the
// fault.
TEST(AnimationGraphTest, RefusesFaultyDescriptions) {
  struct Case {
    const char* fault;
    std::function<void(AnimationGraphDesc&)> spoil;
  };
  // Some changes break more than one thing. Renaming Idle to Walk also removes the default state,
  // yet the message must name the duplicate.
  const Case cases[] = {
      {"no such target state", [](auto& d) { d.layers[0].transitions[0].to = "Run"; }},
      {"no such source state", [](auto& d) { d.layers[0].transitions[0].from = "Run"; }},
      {"no parameter Speeed", [](auto& d) { d.layers[0].transitions[0].conditions[0].parameter = "Speeed"; }},
      {"Crouch is of another kind", [](auto& d) { d.layers[0].transitions[0].conditions[0].parameter = "Crouch"; }},
      {"needs a condition or an exit time", [](auto& d) { d.layers[0].transitions[5].exitTime.reset(); }},
      {"state Walk is declared twice", [](auto& d) { d.layers[0].states[0].name = "Walk"; }},
      {"a state needs a name of its own", [](auto& d) { d.layers[0].states[0].name = std::string(kAnyState); }},
      {"parameter Reload is declared twice", [](auto& d) { d.parameters[0].name = "Reload"; }},
      {"no default state Sleep", [](auto& d) { d.layers[0].defaultState = "Sleep"; }},
      {"event ClipIn lies outside state Reloading", [](auto& d) { d.layers[0].states[4].events[0].time = 1.5f; }},
      {"state Idle has a bad duration", [](auto& d) { d.layers[0].states[0].duration = -1; }},
      {"layer Upper: no states", [](auto& d) { d.layers[1].states.clear(); }},
      {"no layers", [](auto& d) { d.layers.clear(); }},
  };
  // The unspoiled graph has to pass first, otherwise a refusal below would prove nothing about the
  // change made.
  ASSERT_NO_THROW(AnimationGraph::Make(SoldierDesc()));
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one fault from leaking into the next.
    AnimationGraphDesc d = SoldierDesc();
    c.spoil(d);
    try {
      AnimationGraph::Make(d);
      ADD_FAILURE() << "accepted a graph with: " << c.fault;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST_F(AnimationFixture, ParametersStartAtTheirDefaultsAndKeepTheirKind) {
  EXPECT_EQ(anim.ReadFloat("Speed"), 0);
  EXPECT_TRUE(anim.ReadBool("Aiming"));
  EXPECT_FALSE(anim.IsTriggerSet("BulletFire"));
  anim.WriteFloat("Speed", 2.5f);
  anim.WriteBool("Aiming", false);
  anim.Trigger("Death");
  EXPECT_EQ(anim.ReadFloat("Speed"), 2.5f);
  EXPECT_FALSE(anim.ReadBool("Aiming"));
  EXPECT_TRUE(anim.IsTriggerSet("Death"));

  struct Misuse {
    std::function<void()> call;
    const char* line;
  };
  // A wrong kind or an unknown name is reported in the log without throwing, and reading an
  // unknown float gives 0.
  const Misuse misuses[] = {
      {[&] { anim.WriteFloat("Crouch", 1); }, "Animation parameter Crouch on soldier is not a float"},
      {[&] { anim.WriteBool("Speed", true); }, "Animation parameter Speed on soldier is not a bool"},
      {[&] { anim.Trigger("Aiming"); }, "Animation parameter Aiming on soldier is not a trigger"},
      {[&] { anim.WriteFloat("Sped", 9); }, "No animation parameter Sped on soldier"},
      {[&] { EXPECT_EQ(anim.ReadFloat("Sped"), 0); }, "No animation parameter Sped on soldier"},
  };
  for (const Misuse& m : misuses) {
    // Two of the cases expect the same line, so the log is emptied to tie each line to its own
    // call.
    t.log().Clear();
    m.call();
    EXPECT_TRUE(t.log().Contains(m.line)) << m.line;
  }
  // The refused calls must have left the earlier values as they were.
  EXPECT_EQ(anim.ReadFloat("Speed"), 2.5f);
  EXPECT_FALSE(anim.ReadBool("Aiming"));
  EXPECT_FALSE(anim.ReadBool("Crouch"));
}

// A trigger set in a frame hook is taken in that frame's step; the new state is what every
// frame hook of the next frame sees, and it runs for its duration before its exit.
TEST_F(AnimationFixture, AStateEnteredInAFrameIsSeenFromTheNextFrame) {
  watcher.act = [&](int frame) {
    if (frame == 2) anim.Trigger("BulletFire");
  };
  t.Frames(5);
  // The trigger set in frame 2 is taken by that frame's step at 0.5 s. The state's clock reaches
  // 0.25 in frame 3 and its full 0.5 in frame 4, where it exits, so frame 5 sees Idle again.
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Idle", "Idle", "Bullet Fire", "Bullet Fire", "Idle"}));
  EXPECT_EQ(hands.heard, (std::vector<std::string>{"Shot@0.750000"}));  // its time-0 event, in frame 3
  EXPECT_FALSE(anim.IsTriggerSet("BulletFire"));
}

TEST_F(AnimationFixture, TransitionsFollowTheirConditionsInOrder) {
  struct Case {
    float speed;
    bool crouch;
    const char* state;
  };
  const Case cases[] = {
      {0.5f, false, "Walk"},
      {0.1f, false, "Idle"},  // greater means strictly greater
      {0, true, "Crouch Idle"},
      {0.5f, true, "Walk"},  // both hold: the one listed first wins
  };
  for (const Case& c : cases) {
    // Play puts the layer back in Idle, so each case starts from the same state whatever the last
    // one reached.
    anim.Play("Idle");
    anim.WriteFloat("Speed", c.speed);
    anim.WriteBool("Crouch", c.crouch);
    t.Frames(1);
    EXPECT_EQ(anim.CurrentStateName(), c.state) << c.speed << " " << c.crouch;
  }
  // The loop ends in Walk with Crouch still true. This step only gets as far as Idle, and Crouch
  // is cleared before the next step could leave it.
  anim.WriteFloat("Speed", 0.05f);
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(), "Idle");
  anim.WriteBool("Crouch", false);
  t.Frames(3);
  EXPECT_EQ(anim.CurrentStateName(), "Idle");  // no condition holds: it stays
}

TEST_F(AnimationFixture, ATriggerWaitsForATransitionThatUsesIt) {
  anim.WriteFloat("Speed", 1);
  t.Frames(1);
  ASSERT_EQ(anim.CurrentStateName(), "Walk");
  anim.Trigger("Reload");  // only Idle reloads
  t.Frames(2);
  EXPECT_EQ(anim.CurrentStateName(), "Walk");
  EXPECT_TRUE(anim.IsTriggerSet("Reload"));
  // The first step takes Walk to Idle and leaves Reload set; the second finds the transition that
  // uses it and clears it.
  anim.WriteFloat("Speed", 0);
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(), "Idle");  // one transition per step
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(), "Reloading");
  EXPECT_FALSE(anim.IsTriggerSet("Reload"));

  // Four frames of 0.25 s make up Reloading's full second, which brings its exit to Idle.
  t.Frames(4);
  ASSERT_EQ(anim.CurrentStateName(), "Idle");
  anim.Trigger("Reload");
  // Cleared before any step has run, so the trigger is lost although Idle could have used it.
  anim.ClearTrigger("Reload");
  t.Frames(2);
  EXPECT_EQ(anim.CurrentStateName(), "Idle");
}

TEST_F(AnimationFixture, AnAnyStateTransitionMayRestartItsTarget) {
  watcher.act = [&](int) { anim.Trigger("BulletFire"); };  // a shot every frame
  t.Frames(6);
  EXPECT_EQ(anim.CurrentStateName(), "Bullet Fire");
  // Frame 1 only enters the state. Each of frames 2 to 6 advances it, fires the event at time 0
  // and then restarts it, which gives five shots from six triggers.
  EXPECT_EQ(hands.heard.size(), 5u);  // restarted each step, so its time-0 event each time
  watcher.act = nullptr;
  t.Frames(3);
  EXPECT_EQ(anim.CurrentStateName(), "Idle");
  anim.Trigger("Death");
  t.Frames(1);
  anim.Trigger("Death");  // without toSelf, Death does not restart
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(), "Death");
  EXPECT_DOUBLE_EQ(anim.StateTime(), 0.25);
  // The refused restart does not use up the trigger, so it stays set while the clock runs on to
  // 0.25.
  EXPECT_TRUE(anim.IsTriggerSet("Death"));
}

TEST_F(AnimationFixture, EventsFireWhenTheirTimeIsPassedOnEveryLoop) {
  anim.WriteFloat("Speed", 1);
  t.Frames(12);  // Walk entered in frame 1 (0.25 s); its clock runs from frame 2
  // The clock reads 0.25 at 0.5 s of game time and 0.5 at 0.75 s, where the step falls. One loop
  // lasts a second, so the next ones come at 1.75 and 2.75.
  EXPECT_EQ(hands.heard, (std::vector<std::string>{"Step@0.750000", "Step@1.750000", "Step@2.750000"}));
  EXPECT_TRUE(voice.said.empty());  // Hands comes first on the object

  hands.heard.clear();
  // The frame's 0.25 s passes the event at 0.0625 and again at 0.1875 on the clock. Both carry the
  // same stamp because they fire in one step.
  anim.Play("Spin");  // loops of 0.125 s, each with a step at 0.0625: two per frame
  t.Frames(2);
  EXPECT_EQ(hands.heard,
            (std::vector<std::string>{"Step@3.250000", "Step@3.250000", "Step@3.500000", "Step@3.500000"}));
}

TEST_F(AnimationFixture, EventsCarryTheirArgumentsAndReportAMissingOperation) {
  anim.Play("Wave");
  // Three frames bring the clock to 0.75, past both events but short of Wave's end at 1 s. Having
  // no receiver for Dance is logged and does not stop the controller.
  t.Frames(3);
  EXPECT_EQ(voice.said, (std::vector<std::string>{"hello"}));
  EXPECT_TRUE(t.log().Contains("No operation Dance on soldier for an event of animation state Wave"));
}

TEST_F(AnimationFixture, EventsInOneStepFireInTimeOrderUntilOneChangesTheState) {
  // The last argument is a fraction of the state's duration, here 0.1 of one second. The
  // one-second frame then runs from 0.1 to 1.1, past both events and the exit.
  anim.Play("Reloading", 0, 0.1f);  // ClipOut at 0.25, ClipIn at 0.75 are both ahead
  t.device->RunFrame(1.0f);
  EXPECT_EQ(hands.heard, (std::vector<std::string>{"ClipOut@1.000000", "ClipIn@1.000000"}));
  EXPECT_EQ(anim.CurrentStateName(), "Idle");  // and then its exit

  hands.heard.clear();
  // Playing another state from inside an event drops the events still due, so ClipIn is not heard.
  // Speed already allows Walk, but that transition has to wait for the next step.
  hands.onClipOut = [&] {
    anim.WriteFloat("Speed", 1);
    anim.Play("Idle");
  };
  anim.Play("Reloading");
  t.device->RunFrame(1.0f);
  EXPECT_EQ(hands.heard, (std::vector<std::string>{"ClipOut@2.000000"}));
  EXPECT_EQ(anim.CurrentStateName(), "Idle");  // a state an event plays is there until the next step
  EXPECT_DOUBLE_EQ(anim.StateTime(), 0);
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(), "Walk");

  hands.heard.clear();
  // Disabling the controller inside an event stops the rest of that step: neither ClipIn nor the
  // exit to Idle follows, although the frame is long enough for both.
  hands.onClipOut = [&] { anim.SetEnabled(false); };
  anim.Play("Reloading");
  t.device->RunFrame(1.0f);
  EXPECT_EQ(hands.heard, (std::vector<std::string>{"ClipOut@3.250000"}));
  EXPECT_EQ(anim.CurrentStateName(), "Reloading");
}

TEST_F(AnimationFixture, PlayMakesAStateCurrentAtOnce) {
  EXPECT_TRUE(anim.Play("Death"));
  EXPECT_TRUE(anim.IsInState(0, "Death"));
  // Play acts on one layer only, and the other keeps its state.
  EXPECT_TRUE(anim.IsInState(1, "Rest"));
  t.Frames(2);
  // Two frames are 0.5 s of Death's 2 s, a quarter of the state.
  EXPECT_DOUBLE_EQ(anim.NormalizedTime(), 0.25);
  EXPECT_TRUE(anim.Play("Death"));  // playing the current state restarts it
  EXPECT_DOUBLE_EQ(anim.StateTime(), 0);
  EXPECT_TRUE(anim.Play("Raise", 1, 0.5f));
  // Half of Raise's 0.5 s duration, which shows that the start is given as a fraction while
  // StateTime is in seconds.
  EXPECT_DOUBLE_EQ(anim.StateTime(1), 0.25);

  // A state is looked up only in the layer asked for, and the graph has no layer 2. Both calls
  // return false and leave the current state alone.
  EXPECT_FALSE(anim.Play("Rest", 0));  // a state of the other layer
  EXPECT_FALSE(anim.Play("Death", 2));
  EXPECT_TRUE(t.log().Contains("No animation state Rest on layer 0 of soldier"));
  EXPECT_EQ(anim.CurrentStateName(0), "Death");
  EXPECT_EQ(anim.CurrentStateName(2), "");
  // A missing layer has an empty state name, but asking for that empty name must still not count
  // as a match.
  EXPECT_FALSE(anim.IsInState(2, ""));
}

TEST_F(AnimationFixture, LayersSeeTheSameTriggerInOneStep) {
  // If the base layer used up the trigger first, the upper layer would stay in Rest. Both must act
  // on it before it is cleared.
  anim.Trigger("BulletFire");
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(0), "Bullet Fire");
  EXPECT_EQ(anim.CurrentStateName(1), "Raise");
  EXPECT_FALSE(anim.IsTriggerSet("BulletFire"));
  // Bullet Fire and Raise both last 0.5 s, so two frames bring both layers back by their exits.
  t.Frames(2);
  EXPECT_EQ(anim.CurrentStateName(0), "Idle");
  EXPECT_EQ(anim.CurrentStateName(1), "Rest");
}

TEST_F(AnimationFixture, StoppedGameTimeHoldsTheController) {
  anim.Play("Reloading");
  t.Frames(1);
  t.device->time().timeScale = 0;
  anim.Trigger("Death");
  // With the time scale at 0 the clock stands still and no transition is taken, not even for a
  // trigger that is already set.
  t.Frames(20);
  EXPECT_EQ(anim.CurrentStateName(), "Reloading");
  EXPECT_DOUBLE_EQ(anim.StateTime(), 0.25);
  // The clock stopped exactly on ClipOut's time. The event fired once when that time was reached
  // and must not repeat during the frozen frames.
  EXPECT_EQ(hands.heard, (std::vector<std::string>{"ClipOut@0.250000"}));
  t.device->time().timeScale = 1;
  // The trigger set during the stop has been kept, and the first step with running time takes it.
  t.Frames(1);
  EXPECT_EQ(anim.CurrentStateName(), "Death");
}

}  // namespace
}  // namespace brakmoor
