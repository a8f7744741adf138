/*
 * Runs short text scripts against a small canvas scene and checks the final status, the error text
 * and the printed output. The tests alternate a Step of the runner with a frame of the device
 * until the status is no longer Running, so waits and background loads progress between steps. A
 * cap on the frames turns a script that never ends into a failed check. The tables of cases build
 * a new device for each script, since clicks change the label that later scripts read.
 */
#include <gtest/gtest.h>

#include "platform/script/script_runner.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// A canvas with a button "Add" that counts into the label "Count", a hidden button, and a
// toggle; a second scene "Next" that the button "Go" loads.
Catalog Scenes() {
  Catalog c;
  c.AddScene("Panel", 0, [](World& w) {
    SceneObject& canvas = w.CreateObject("Canvas");
    canvas.Attach<Canvas>();
    // With both anchors at one point there is no span between them, so the size is the full 200 by
    // 80. The widgets stand 400 apart and so never overlap.
    auto widget = [&](const char* name, Vector2 at) -> SceneObject& {
      SceneObject& o = w.CreateObject(name, &canvas);
      auto& r = o.Attach<UiRect>();
      r.anchorMin = r.anchorMax = {0, 0};
      r.sizeOverAnchors = {200, 80};
      r.anchorOffset = at;
      o.Attach<Image>();
      return o;
    };
    SceneObject& count = w.CreateObject("Count", &canvas);
    Label& label = count.Attach<Label>();
    label.text.assign(1, '0');  // not = "0": GCC 12 warns falsely (-Wrestrict) on that at -O3
    // The click action outlives this function's locals, so it holds a Ref to the label and not the
    // local reference.
    Ref<Label> ref(label);
    // The label itself is the counter: its text is parsed, raised by one and written back. The
    // text must stay a number, as std::stoi throws on anything else.
    widget("Add", {200, 200}).Attach<Button>().clickActions.Add(
        [ref] { ref->text = std::to_string(std::stoi(ref->text) + 1); });
    SceneObject& secret = widget("Secret", {600, 200});
    secret.Attach<Button>();
    secret.SetActive(false);
    widget("Sound", {1000, 200}).Attach<Toggle>();
    SceneObject& go = widget("Go", {1400, 200});
    // Copied into the action as a pointer, because the local variable is gone by the time the
    // button is clicked.
    Device* d = &w.device();
    go.Attach<Button>().clickActions.Add([d] { d->scenes().LoadInBackground("Next"); });
  });
  c.AddScene("Next", 1, [](World& w) { w.CreateObject("Arrived"); });
  return c;
}

struct ScriptFixture : ::testing::Test {
  // A frame is 0.1 s, so the 600 frames that Run allows come to 60 s of script time.
  test::TestDevice t{Scenes(), 0.1f, 2};
  std::vector<std::string> printed;

  // Runs a script to its end (or 600 frames) and returns its status.
  ScriptRunner::Status Run(const std::string& text, std::string* error = nullptr) {
    t.device->Boot();
    ScriptRunner r(*t.device, text);
    r.SetOutput([this](const std::string& s) { printed.push_back(s); });
    // Step comes before the frame, so no further frame runs once the script has finished or
    // failed. At the cap the status is still Running, which a test expecting Finished reports.
    for (int i = 0; i < 600 && r.Step() == ScriptRunner::Status::Running; ++i) t.device->RunFrame();
    if (error) *error = r.error();
    return r.status();
  }
};

TEST_F(ScriptFixture, DrivesButtonsTogglesAndScenes) {
  // Go only starts a background load, so wait-scene has to come before the check for Arrived.
  const char* script = R"(# a player's session
click Add
click Add
expect-text Count 2
toggle Sound on
toggle Sound on   # already on: nothing to do
expect-active Canvas/Secret false
click Go
wait-scene Next 5
expect-active Arrived true
)";
  std::string error;
  EXPECT_EQ(Run(script, &error), ScriptRunner::Status::Finished) << error;
}

TEST_F(ScriptFixture, FailuresNameTheLineAndTheReason) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"click Add\nexpect-text Count 5\n", "script:2: expect-text Count: found \"1\", expected \"5\""},
      {"click Secret\n", "script:1: click Secret: hidden"},
      {"click Nowhere\n", "script:1: click Nowhere: no such object"},
      {"click Count\n", "script:1: click Count: not a button"},
      {"\n\nwait-active Arrived 1\n", "script:3: wait-active Arrived: timed out"},
      {"fly away\n", "script:1: unknown command \"fly\""},
      {"wait\n", "script:1: usage: wait SECONDS"},
      {"expect-log \"never said\"\n", "script:1: expect-log: no line \"never said\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    test::TestDevice fresh{Scenes(), 0.1f, 2};
    fresh.device->Boot();
    ScriptRunner r(*fresh.device, c.script);
    // 100 frames of 0.1 s give 10 s, well beyond the one second after which wait-active times out.
    for (int i = 0; i < 100 && r.Step() == ScriptRunner::Status::Running; ++i) fresh.device->RunFrame();
    EXPECT_EQ(r.status(), ScriptRunner::Status::Failed);
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(ScriptFixture, OnlyTextIsAcceptedAsAScript) {
  struct Case {
    std::string script;
    const char* error;  // "" when accepted
  };
  // Bytes are counted from 0: "click Add\n" fills bytes 0 to 9, so the NUL after it is byte 10.
  // That case passes its length of 11, since a string built from the bare literal would end at the
  // NUL. A bad sequence is reported at its first byte, which is byte 2 after "# ".
  const Case cases[] = {
      {"# tab\tand CRLF\r\nexpect-text Count 0\r\n", ""},
      {"# caf\xc3\xa9 \xe2\x82\xac \xf0\x90\x8d\x88\nexpect-text Count 0\n", ""},
      {std::string("click Add\n\0", 11), "script: not a text file (byte 10 is not text)"},
      {"# \x1b[2J\n", "script: not a text file (byte 2 is not text)"},
      {"# \xc0\x80\n", "script: not a text file (byte 2 is not text)"},      // overlong
      {"# \xed\xa0\x80\n", "script: not a text file (byte 2 is not text)"},  // a surrogate
      {"# \xe2\x82", "script: not a text file (byte 2 is not text)"},          // cut short
      {"# \xc2\x85\n", "script: not a text file (byte 2 is not text)"},      // a control character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    test::TestDevice fresh{Scenes(), 0.1f, 2};
    fresh.device->Boot();
    ScriptRunner r(*fresh.device, c.script);
    for (int i = 0; i < 100 && r.Step() == ScriptRunner::Status::Running; ++i) fresh.device->RunFrame();
    EXPECT_EQ(r.status(), *c.error ? ScriptRunner::Status::Failed : ScriptRunner::Status::Finished) << r.error();
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(ScriptFixture, WaitRunsOnTheFramesTimeEvenWhileTimeStandsAndTreePrintsTheScene) {
  t.device->time().timeScale = 0;  // paused, or a settled level
  // Finished also shows that quit ends the script at once, since the click on the line after it
  // would fail.
  EXPECT_EQ(Run("wait 1.0\ntree Canvas\nquit\nclick Nowhere\n"), ScriptRunner::Status::Finished);
  EXPECT_GE(t.device->time().unscaledTime, 1.0);
  // Ten frames of 0.1 s make up the wait; the bound leaves room for two more but not for a wait
  // that runs on.
  EXPECT_LT(t.device->time().unscaledTime, 1.25);
  EXPECT_EQ(t.device->time().time, 0);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed[0], "Canvas");
  // A child is indented by two spaces, and a label's text follows its name in quotes.
  EXPECT_EQ(printed[1], "  Count \"0\"");
  EXPECT_TRUE(t.device->quitRequested());
}

}  // namespace
}  // namespace brakmoor
