/*
 * Checks when components receive their hooks, when destroyed objects really go, and how objects
 * are looked up, placed and made from templates. Most of the ordering tests attach a Recorder,
 * whose hooks append "object.hook" to a shared Trace, then run frames and compare the trace.
 * SceneOf supplies a scene with two such objects and a template for a third. Tests clear the trace
 * after setting up, so that only the frames under test are compared. The trace is declared before
 * the device because the recorders keep a plain pointer to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

using Trace = std::vector<std::string>;

// Writes every hook it receives, with its object's name, into a trace.
class Recorder : public Component {
 public:
  explicit Recorder(Trace* trace) : trace_(trace) {}
  // A plain function pointer, so only lambdas without captures fit. What the hook needs it must
  // reach through the Recorder passed to it.
  void (*onFrame)(Recorder&) = nullptr;

 protected:
  void Note(const char* hook) { trace_->push_back(sceneObject().name() + "." + hook); }
  void OnCreate() override { Note("create"); }
  void OnEnabled() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override {
    // Noted before the callback runs, so whatever the callback causes appears after this object's
    // "frame" entry.
    Note("frame");
    if (onFrame) onFrame(*this);
  }
  void OnLateFrame() override { Note("late"); }
  void OnDisabled() override { Note("disable"); }
  void OnDestroyed() override { Note("destroyed"); }

 private:
  Trace* trace_;
};

// The scene and the template write to the same trace, which shows how hooks of spawned and scene
// objects interleave. The lambdas keep the pointer and run later, so the trace must outlive the
// device given this catalog.
Catalog SceneOf(Trace* trace) {
  Catalog c;
  c.AddScene("A", 0, [trace](World& w) {
    w.CreateObject("a").Attach<Recorder>(trace);
    w.CreateObject("b").Attach<Recorder>(trace);
  });
  c.AddTemplate("spawned", [trace](World& w) -> SceneObject& {
    SceneObject& o = w.CreateObject("s");
    o.Attach<Recorder>(trace);
    return o;
  });
  return c;
}

// Each object is created and enabled before the next one is. From the first frame on the phases go
// across all objects: every start, then every frame hook, then every late hook.
TEST(WorldHooks, SceneObjectsGetCreateEnableThenStartBeforeFirstFrame) {
  Trace trace;
  test::TestDevice t(SceneOf(&trace));
  t.device->Boot();
  EXPECT_EQ(trace, (Trace{"a.create", "a.enable", "b.create", "b.enable"}));
  trace.clear();
  t.Frames(1);
  EXPECT_EQ(trace, (Trace{"a.start", "b.start", "a.frame", "b.frame", "a.late", "b.late"}));
}

TEST(WorldHooks, ObjectMadeDuringAFrameStartsOnTheNextFrame) {
  Trace trace;
  test::TestDevice t(SceneOf(&trace));
  t.device->Boot();
  t.Frames(1);
  t.world().Find("a")->FindComponent<Recorder>()->onFrame = [](Recorder& r) {
    // The hook runs on every frame, so the lookup limits it to a single spawn; otherwise the
    // second traced frame would show another object.
    if (!r.world().Find("s")) r.world().Spawn("spawned");
  };
  trace.clear();
  t.Frames(1);
  // Create and enable happen inside the Spawn call, between the frame hooks of a and b. The new
  // object gets neither a frame nor a late hook until it has started on the next frame.
  EXPECT_EQ(trace, (Trace{"a.frame", "s.create", "s.enable", "b.frame", "a.late", "b.late"}));
  trace.clear();
  t.Frames(1);
  EXPECT_EQ(trace, (Trace{"s.start", "a.frame", "b.frame", "s.frame", "a.late", "b.late", "s.late"}));
}

TEST(WorldHooks, FieldsSetByABuilderAreSeenAtCreate) {
  struct Probe : Component {
    int value = 0;
    int seenAtCreate = -1;
    void OnCreate() override { seenAtCreate = value; }
  };
  test::TestDevice t;
  Probe* probe = nullptr;
  {
    // While this guard lives, OnCreate is held back; it runs when the scope closes. An OnCreate
    // run during Attach would have seen 0, and one that never ran would leave -1.
    World::Build build(t.world());
    probe = &t.world().CreateObject("p").Attach<Probe>();
    probe->value = 7;
  }
  EXPECT_EQ(probe->seenAtCreate, 7);
}

TEST(WorldHooks, InactiveObjectsAndDisabledComponentsGetNoFrameHooks) {
  Trace trace;
  test::TestDevice t(SceneOf(&trace));
  t.device->Boot();
  t.Frames(1);
  SceneObject& a = *t.world().Find("a");
  a.SetActive(false);
  t.world().Find("b")->FindComponent<Recorder>()->SetEnabled(false);
  trace.clear();
  t.Frames(2);
  EXPECT_TRUE(trace.empty());
  a.SetActive(true);
  t.Frames(1);
  // Coming back gives a second enable but no second create or start. b stays silent because its
  // component is still disabled, though its object is active.
  EXPECT_EQ(trace, (Trace{"a.enable", "a.frame", "a.late"}));
}

TEST(WorldHooks, ChildrenFollowTheirParentsActivation) {
  Trace trace;
  test::TestDevice t;
  SceneObject& parent = t.world().CreateObject("parent");
  SceneObject& child = t.world().CreateObject("child", &parent);
  child.Attach<Recorder>(&trace);
  t.Frames(1);
  parent.SetActive(false);
  // The child's own flag is untouched and still true; it is out of the scene only through its
  // parent. Lookups go by the combined state unless told to include inactive objects.
  EXPECT_FALSE(child.activeInScene());
  EXPECT_TRUE(child.activeFlag());
  EXPECT_EQ(trace.back(), "child.disable");
  EXPECT_EQ(t.world().Find("child"), nullptr);
  EXPECT_EQ(parent.FindComponentBelow<Recorder>(), nullptr);
  EXPECT_NE(parent.FindComponentBelow<Recorder>(true), nullptr);
}

TEST(WorldDestruction, IsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
  Trace trace;
  test::TestDevice t(SceneOf(&trace));
  t.device->Boot();
  t.Frames(1);
  SceneObject* a = t.world().Find("a");
  Ref<SceneObject> handle(a);
  Ref<Recorder> compHandle(a->FindComponent<Recorder>());
  // Destroying the object from inside its own hook must be harmless to the frame in progress. The
  // raw pointer is not used after that frame; the handles are what can be tested.
  a->FindComponent<Recorder>()->onFrame = [](Recorder& r) { r.world().Destroy(r.sceneObject()); };
  trace.clear();
  t.Frames(1);
  // a still gets its late hook in the frame it was destroyed in, then goes.
  EXPECT_EQ(trace, (Trace{"a.frame", "b.frame", "a.late", "b.late", "a.disable", "a.destroyed"}));
  EXPECT_FALSE(handle);
  EXPECT_FALSE(compHandle);
  EXPECT_EQ(t.world().Find("a"), nullptr);
}

TEST(WorldDestruction, AfterADelayOfGameTimeWithChildren) {
  Trace trace;
  test::TestDevice t(Catalog{}, 0.1f);
  SceneObject& parent = t.world().CreateObject("parent");
  t.world().CreateObject("child", &parent).Attach<Recorder>(&trace);
  Ref<SceneObject> child(t.world().Find("child"));
  // Frames last 0.1 s here. After three the clock has advanced 0.3, short of 0.35, and the fourth
  // takes it to 0.4. The delay lies between two frames, so rounding cannot shift the result.
  t.world().Destroy(parent, 0.35f);
  t.Frames(3);
  EXPECT_TRUE(child);
  t.Frames(1);
  EXPECT_FALSE(child);
  EXPECT_EQ(trace.back(), "child.destroyed");
}

TEST(WorldDestruction, AComponentAlone) {
  Trace trace;
  test::TestDevice t;
  SceneObject& o = t.world().CreateObject("o");
  Recorder& r = o.Attach<Recorder>(&trace);
  t.world().Destroy(r);
  t.Frames(1);
  EXPECT_EQ(o.FindComponent<Recorder>(), nullptr);
  EXPECT_TRUE(Ref<SceneObject>(o));
}

TEST(WorldLookup, ByNameTagTypeAndPath) {
  struct Marker : Component {};
  test::TestDevice t;
  World& w = t.world();
  SceneObject& root = w.CreateObject("Canvas");
  SceneObject& panel = w.CreateObject("Panel", &root);
  SceneObject& button = w.CreateObject("Button", &panel);
  button.SetTag("Player");
  button.Attach<Marker>();
  EXPECT_EQ(w.Find("Button"), &button);
  EXPECT_EQ(w.Find("Canvas/Panel/Button"), &button);
  EXPECT_EQ(w.Find("Panel/Button"), nullptr);  // a path starts at a root
  // From a transform the path is relative and starts with a child, unlike the world's lookup,
  // which starts with the root's own name.
  EXPECT_EQ(root.transform().Find("Panel/Button"), &button.transform());
  EXPECT_EQ(w.FindTagged("Player"), &button);
  EXPECT_EQ(w.FindFirstInWorld<Marker>(), button.FindComponent<Marker>());
  // The search upwards begins with the object itself, so the button finds its own marker.
  EXPECT_EQ(button.FindComponentAbove<Marker>(), button.FindComponent<Marker>());
  EXPECT_EQ(root.FindComponentsBelow<Marker>().size(), 1u);
  panel.SetActive(false);
  EXPECT_EQ(w.Find("Button"), nullptr);
  EXPECT_EQ(w.FindFirstInWorld<Marker>(), nullptr);
  EXPECT_NE(w.FindFirstInWorld<Marker>(true), nullptr);
  EXPECT_NE(root.transform().Find("Panel/Button"), nullptr);  // paths see inactive objects
}

TEST(WorldTransform, ChildrenMoveAndTurnWithTheirParent) {
  test::TestDevice t;
  SceneObject& parent = t.world().CreateObject("parent");
  SceneObject& child = t.world().CreateObject("child", &parent);
  child.transform().SetLocalPosition({0, 0, 2});
  parent.transform().SetPosition({1, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  const Vector3 p = child.transform().position();
  // A quarter turn about the vertical axis carries the child's offset from (0, 0, 2) to (2, 0, 0);
  // with the parent at x = 1 that makes 3. Once the child has no parent, its local position must
  // equal this world position.
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  EXPECT_NEAR(child.transform().forward().x, 1, 1e-5);
  // Re-parenting keeps the world placement.
  child.transform().SetParent(nullptr);
  EXPECT_NEAR(child.transform().position().x, 3, 1e-5);
  EXPECT_NEAR(child.transform().localPosition().x, 3, 1e-5);
}

TEST(WorldTemplates, InstantiateAtAPlaceOrReportAMissingName) {
  Trace trace;
  test::TestDevice t(SceneOf(&trace));
  SceneObject* s = t.world().Spawn("spawned", {1, 2, 3}, Quaternion::Euler(0, 180, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->transform().position(), (Vector3{1, 2, 3}));
  // An unknown template name gives null and a log entry instead of stopping the run, so callers
  // have to check the result.
  EXPECT_EQ(t.world().Spawn("nothing"), nullptr);
  EXPECT_TRUE(t.log().Contains("No template named nothing"));
}

}  // namespace
}  // namespace brakmoor
