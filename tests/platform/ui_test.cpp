// Widgets and pointer input: what a finger (or a script, or a bot) reaches and what it does.
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/joystick.h"
#include "platform/ui/scrolling_list.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Base for the widget tests: one device whose world holds a single canvas. Members initialise in
// the order they stand, so the canvas initialiser can already use `w`, and `w` and `input` need
// `t` first.
struct UiFixture : ::testing::Test {
  test::TestDevice t;
  World& w = t.world();
  Input& input = t.device->Subsystem<Input>();
  SceneObject& canvas = [this]() -> SceneObject& {
    SceneObject& c = w.CreateObject("Canvas");
    c.Attach<Canvas>();
    return c;
  }();

  // A widget of `size` centred at `at` (canvas pixels), with a touchable image.
  SceneObject& Widget(const char* name, Vector2 at, Vector2 size, SceneObject* parent = nullptr) {
    // Without a parent the widget hangs from the canvas and `at` is measured from the canvas's
    // lower-left corner. Creation order matters to callers: of two overlapping siblings, the one
    // made later covers the earlier.
    SceneObject& o = w.CreateObject(name, parent ? parent : &canvas);
    auto& r = o.Attach<UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeOverAnchors = size;
    r.anchorOffset = at;
    if (parent) {  // children here are laid out from their parent's centre
      r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    }
    o.Attach<Image>();
    return o;
  }
  // The counter is held by raw pointer, so it must outlive each frame that may deliver a click.
  Button& ButtonAt(const char* name, Vector2 at, int* clicks) {
    SceneObject& o = Widget(name, at, {200, 80});
    auto& b = o.Attach<Button>();
    b.clickActions.Add([clicks] { ++*clicks; });
    return b;
  }
};

// The expected numbers come from a canvas of 1920 by 1080. The anchors span the right half, 960
// wide from x = 960, and the offset moves the left edge to 970. The size is added to the anchored
// span: 960 - 20 = 940 wide and 1080 - 100 = 980 high. With the pivot at the lower-left corner,
// the offset places that corner directly.
TEST_F(UiFixture, RectanglesFollowAnchorsPivotAndParent) {
  SceneObject& panel = w.CreateObject("Panel", &canvas);
  auto& r = panel.Attach<UiRect>();
  r.anchorMin = {0.5f, 0};
  r.anchorMax = {1, 1};
  r.sizeOverAnchors = {-20, -100};
  r.pivot = {0, 0};
  r.anchorOffset = {10, 50};
  ScreenRect s;
  ASSERT_TRUE(ScreenRectOf(panel, &s));
  EXPECT_FLOAT_EQ(s.xMin, 970);
  EXPECT_FLOAT_EQ(s.yMin, 50);
  EXPECT_FLOAT_EQ(s.width(), 940);
  EXPECT_FLOAT_EQ(s.height(), 980);
  SceneObject& child = w.CreateObject("Child", &panel);  // no rectangle: covers its parent
  ASSERT_TRUE(ScreenRectOf(child, &s));
  EXPECT_FLOAT_EQ(s.xMin, 970);
  // An object with no canvas or rectangle above it has no screen area at all, so the call reports
  // failure.
  EXPECT_FALSE(ScreenRectOf(w.CreateObject("Loose"), &s));
}

TEST_F(UiFixture, ATapClicksTheTopMostButtonOnTheNextFrame) {
  int under = 0, over = 0;
  Button& bottom = ButtonAt("Bottom", {300, 300}, &under);
  ButtonAt("Top", {300, 300}, &over);
  EXPECT_EQ(input.WhyUntouchable(bottom.sceneObject()), "covered by Top");
  // Tap checks at once that the object can be reached but only queues the pointer events, so each
  // test runs a frame before it looks at the effects.
  ASSERT_TRUE(input.Tap(*w.Find("Top")));
  EXPECT_EQ(over, 0);  // applied in the frame's delivery step
  t.Frames(1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
}

TEST_F(UiFixture, HiddenDisabledAndBareWidgetsCannotBeTouched) {
  int clicks = 0;
  Button& hidden = ButtonAt("Hidden", {100, 100}, &clicks);
  hidden.sceneObject().SetActive(false);
  Button& locked = ButtonAt("Locked", {600, 100}, &clicks);
  // Unlike the hidden button, this one stays active and visible; only its own flag keeps it from
  // being touched.
  locked.acceptsInput = false;
  SceneObject& label = w.CreateObject("Caption", &canvas);
  label.Attach<UiRect>();
  label.Attach<Label>();  // labels are no touch target by default
  std::string why;
  EXPECT_FALSE(input.Tap(hidden.sceneObject(), &why));
  EXPECT_EQ(why, "hidden");
  EXPECT_FALSE(input.Tap(locked.sceneObject(), &why));
  EXPECT_EQ(why, "not accepting input");
  EXPECT_EQ(input.WhyUntouchable(label), "nothing to touch there");
  // A raw pointer on the locked button still does nothing.
  input.PointerDown(0, {600, 100});
  input.PointerUp(0, {600, 100});
  t.Frames(1);
  EXPECT_EQ(clicks, 0);
}

// The finger goes down on A and is lifted over B. Neither may count a click: A never saw the
// release and B never saw the press.
TEST_F(UiFixture, AClickNeedsDownAndUpOnTheSameButton) {
  int a = 0, b = 0;
  ButtonAt("A", {300, 300}, &a);
  ButtonAt("B", {900, 300}, &b);
  input.PointerDown(0, {300, 300});
  input.PointerUp(0, {900, 300});
  t.Frames(1);
  EXPECT_EQ(a + b, 0);
}

TEST_F(UiFixture, AChildLabelPassesTheTouchToItsButton) {
  int clicks = 0;
  Button& b = ButtonAt("Play", {400, 400}, &clicks);
  // The child sits at the centre of the button, where a tap on the button lands. The topmost
  // graphic there belongs to the child, yet the button must still count as reachable and receive
  // the click.
  SceneObject& text = Widget("Text", {0, 0}, {100, 40}, &b.sceneObject());
  text.Attach<Label>().text = "PLAY";
  EXPECT_EQ(input.WhyUntouchable(b.sceneObject()), "");
  input.Tap(b.sceneObject());
  t.Frames(1);
  EXPECT_EQ(clicks, 1);
}

// Records each change as the toggle's index with + or -, so one list proves both which toggles
// changed and in what order. The toggle going off reports before the one coming on.
TEST_F(UiFixture, TogglesInAGroupKeepOneOn) {
  auto& group = w.CreateObject("Group").Attach<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    // Centres lie at x = 150, 450 and 750. At 100 wide the toggles do not overlap, so no tap is
    // covered by a neighbour.
    auto& tg = Widget(("T" + std::to_string(i)).c_str(), {150.0f + 300 * i, 500}, {100, 100}).Attach<Toggle>();
    tg.group = Ref<ToggleGroup>(group);
    tg.changeActions.Add([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(&tg);
  }
  // Sets the starting state without calling the change actions; otherwise "0+" would stand first
  // in the expected list.
  toggles[0]->SetIsOnQuietly(true);
  input.Tap(toggles[2]->sceneObject());
  t.Frames(1);
  EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
  input.Tap(toggles[2]->sceneObject());  // the last one on stays on
  t.Frames(1);
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
}

TEST_F(UiFixture, SlidersClampAndFollowTheFinger) {
  // The track runs from x = 300 to 700. A touch at 400 is (400 - 300) / 400 = 0.25 along, which
  // gives -80 + 0.25 * 80 = -60.
  auto& s = Widget("Volume", {500, 200}, {400, 40}).Attach<Slider>();
  s.minValue = -80;
  s.maxValue = 0;
  // Starts outside the slider's range, so a change action that never ran cannot pass for a result.
  float seen = 1;
  s.changeActions.Add([&seen](float v) { seen = v; });
  input.PointerDown(0, {400, 200});  // a quarter along
  input.PointerUp(0, {400, 200});
  t.Frames(1);
  EXPECT_FLOAT_EQ(seen, -60);
  s.SetValue(25);
  EXPECT_FLOAT_EQ(s.value(), 0);
  s.wholeNumbers = true;
  // Whole numbers round to the nearest rather than cutting off the fraction: -12.6 becomes -13,
  // not -12.
  s.SetValue(-12.6f);
  EXPECT_FLOAT_EQ(s.value(), -13);
}

TEST_F(UiFixture, JoysticksOfEachKind) {
  struct Case {
    JoystickKind kind;
    Vector2 down, drag;
    Vector2 expect;
  };
  // A joystick of radius 100 centred at (300, 300).
  const Case cases[] = {
      {JoystickKind::Fixed, {300, 300}, {350, 300}, {0.5f, 0}},
      {JoystickKind::Fixed, {250, 300}, {300, 500}, {0, 1}},      // clamped to the rim
      {JoystickKind::Floating, {250, 300}, {250, 250}, {0, -0.5f}},  // base where the finger landed
      {JoystickKind::Variable, {300, 300}, {600, 300}, {1, 0}},
  };
  // Deflection is the finger's distance from the base divided by the radius. Fixed measures from
  // the centre: (350 - 300) / 100 = 0.5. In the second case the finger is 200 above the centre, so
  // 2 is cut to 1. Floating measures from the landing point: (250 - 300) / 100 = -0.5.
  for (const auto& c : cases) {
    SceneObject& o = Widget("Stick", {300, 300}, {200, 200});
    auto& j = o.Attach<Joystick>();
    j.kind = c.kind;
    input.PointerDown(1, c.down);
    input.PointerMove(1, c.drag);
    t.Frames(1);
    EXPECT_NEAR(j.Horizontal(), c.expect.x, 1e-5);
    EXPECT_NEAR(j.Vertical(), c.expect.y, 1e-5);
    input.PointerUp(1, c.drag);
    t.Frames(1);
    // Lifting the finger must bring the stick back to exactly zero, hence the exact comparison
    // here and the tolerance above.
    EXPECT_EQ(j.Direction(), (Vector2{0, 0}));
    w.Destroy(o);
    // Destruction waits for the end of a frame, so one is run here to let the next case start
    // without the old stick in the same place.
    t.Frames(1);
  }
}

// HoldJoystick stands in for a finger. Calling it again while the stick is held moves the
// deflection instead of starting a second touch, and a zero deflection lets go.
TEST_F(UiFixture, HoldJoystickDeflectsAndLetsGo) {
  auto& j = Widget("Stick", {300, 300}, {200, 200}).Attach<Joystick>();
  input.HoldJoystick(j, {0, 1});
  t.Frames(1);
  EXPECT_NEAR(j.Vertical(), 1, 1e-5);
  input.HoldJoystick(j, {-0.5f, 0});
  t.Frames(1);
  EXPECT_NEAR(j.Horizontal(), -0.5f, 1e-5);
  input.HoldJoystick(j, {0, 0});
  t.Frames(1);
  EXPECT_FALSE(j.held());
}

TEST_F(UiFixture, DropdownsAndInputFields) {
  auto& d = Widget("Limit", {500, 500}, {200, 60}).Attach<Dropdown>();
  d.options = {"2", "4", "8"};
  int chosen = -1;
  d.changeActions.Add([&chosen](int v) { chosen = v; });
  // Choose takes effect inside the call: the action and the caption are checked without running a
  // frame. Valid indices are 0 to 2 here, so 3 is refused.
  EXPECT_TRUE(d.Choose(2));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(d.captionText(), "8");
  EXPECT_FALSE(d.Choose(3));
  auto& f = Widget("Name", {500, 700}, {300, 60}).Attach<InputField>();
  f.characterLimit = 4;
  std::string ended;
  f.endEditActions.Add([&ended](const std::string& s) { ended = s; });
  // The limit counts letters, not bytes. In UTF-8 the ë takes two bytes, so four bytes would end
  // at "Zoë", while four letters also keep the space. Type on the field ends the edit as well,
  // which is why `ended` is already set.
  EXPECT_TRUE(f.Type("Zoë Smith"));
  EXPECT_EQ(f.text(), "Zoë ");
  EXPECT_EQ(ended, "Zoë ");
}

TEST_F(UiFixture, AKeyboardTypesIntoTheTappedFieldUntilATapElsewhere) {
  auto& f = Widget("Name", {500, 700}, {300, 60}).Attach<InputField>();
  f.characterLimit = 3;
  int changes = 0;
  std::string ended;
  f.changeActions.Add([&changes](const std::string&) { ++changes; });
  f.endEditActions.Add([&ended](const std::string& s) { ended = s; });
  TextEntry& keys = t.device->Subsystem<TextEntry>();
  // Keys go to the field being edited. With none tapped yet, the letter is dropped rather than
  // kept for later.
  keys.Type("x");
  EXPECT_EQ(f.text(), "") << "no field tapped yet";
  input.Tap(f.sceneObject());
  t.Frames(1);
  keys.Type("Щ");
  keys.Type("ab");
  keys.Type("c");  // past the limit
  EXPECT_EQ(f.text(), "Щab");
  keys.Backspace();
  EXPECT_EQ(f.text(), "Щa") << "the whole last letter";
  // The three changes are "Щ", "ab" and the backspace. The "c" was refused at the limit, and a
  // refused letter reports no change.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(ended, "");
  int clicks = 0;
  Button& b = ButtonAt("Elsewhere", {100, 100}, &clicks);
  // One tap does two things in the same frame: it ends the edit in the field and still clicks the
  // button it landed on.
  input.Tap(b.sceneObject());
  t.Frames(1);
  EXPECT_EQ(ended, "Щa") << "a tap elsewhere ends the edit";
  EXPECT_EQ(clicks, 1);
  keys.Type("z");
  EXPECT_EQ(f.text(), "Щa");
}

TEST_F(UiFixture, ADropdownOpensItsListOverEverythingAndATapChoosesOrCloses) {
  SceneObject& box = Widget("Limit", {500, 500}, {200, 60});
  auto& d = box.Attach<Dropdown>();
  d.options = {"2", "4", "8"};
  std::vector<int> chosen;
  d.changeActions.Add([&chosen](int v) { chosen.push_back(v); });
  int under = 0;
  Button& below = ButtonAt("Below", {500, 420}, &under);  // where the list opens
  // The frame after the tap delivers it, so callers can test the result straight away. ASSERT_TRUE
  // inside a lambda leaves only the lambda; the test itself goes on.
  auto tap = [&](SceneObject& o) {
    std::string why;
    ASSERT_TRUE(input.Tap(o, &why)) << o.name() << ": " << why;
    t.Frames(1);
  };

  tap(box);
  ASSERT_TRUE(d.isOpen());
  // The dropdown's lower edge is at 500 - 30 = 470 and this button spans 380 to 460, so the open
  // list lies over it.
  EXPECT_EQ(input.WhyUntouchable(below.sceneObject()), "covered by Option0");
  ScreenRect list, self;
  ASSERT_TRUE(ScreenRectOf(*w.Find("Options"), &list) && ScreenRectOf(box, &self));
  EXPECT_NEAR(list.yMax, self.yMin, 0.01) << "below the dropdown";
  tap(*w.Find("Option2"));
  EXPECT_FALSE(d.isOpen());
  EXPECT_EQ(d.captionText(), "8");
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(w.Find("OptionList"), nullptr);
  EXPECT_EQ(input.WhyUntouchable(below.sceneObject()), "");

  // A tap beside the list (the widgets there are covered) or on the dropdown closes it,
  // choosing nothing and clicking nothing under it.
  int beside = 0;
  ButtonAt("Far", {100, 100}, &beside);
  auto tapAt = [&](Vector2 p) {
    input.PointerDown(0, p);
    input.PointerUp(0, p);
    t.Frames(1);
  };
  // The first point is the centre of the "Far" button, the second the centre of the dropdown
  // itself. Both must only close the list.
  for (const Vector2 at : {Vector2{100, 100}, Vector2{500, 500}}) {
    tap(box);
    ASSERT_TRUE(d.isOpen());
    tapAt(at);
    EXPECT_FALSE(d.isOpen());
  }
  EXPECT_EQ(beside, 0);
  EXPECT_EQ(chosen, std::vector<int>{2});

  // Near the screen's bottom the list opens upwards; hiding the dropdown closes it.
  box.FindComponent<UiRect>()->anchorOffset = {500, 60};
  tap(box);
  ASSERT_TRUE(ScreenRectOf(*w.Find("Options"), &list) && ScreenRectOf(box, &self));
  EXPECT_NEAR(list.yMin, self.yMax, 0.01);
  box.SetActive(false);
  t.Frames(1);
  EXPECT_FALSE(d.isOpen());
  // Find skips inactive objects, so it would also return null for a list that had merely been
  // hidden along with its dropdown.
  EXPECT_EQ(w.FindAny("OptionList"), nullptr);
  EXPECT_EQ(under, 0);
}

// A list window 400 high over ten rows of 100 (a content 1000 high): 600 to scroll.
struct ScrollFixture : UiFixture {
  SceneObject& window = Widget("List", {500, 500}, {400, 400});
  ScrollingList& view = window.Attach<ScrollingList>();
  SceneObject& content = w.CreateObject("Content", &window);
  // Parentheses are needed: this makes ten zeros, where braces would make one element holding 10.
  std::vector<int> clicks = std::vector<int>(10);

  // Content and rows are anchored to the top edge of their parent with the pivot at the top, so
  // they take its width and hang downwards. Row i starts 100 * i below the top of the content. The
  // window shows the first 400, which is Row0 to Row3.
  void SetUp() override {
    auto& r = content.Attach<UiRect>();
    r.anchorMin = {0, 1};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 1};
    r.sizeOverAnchors = {0, 1000};
    view.content = Ref<UiRect>(r);
    for (int i = 0; i < 10; ++i) {
      SceneObject& row = w.CreateObject("Row" + std::to_string(i), &content);
      auto& rr = row.Attach<UiRect>();
      rr.anchorMin = {0, 1};
      rr.anchorMax = {1, 1};
      rr.pivot = {0.5f, 1};
      rr.sizeOverAnchors = {0, 100};
      rr.anchorOffset = {0, -100.0f * static_cast<float>(i)};
      row.Attach<Image>();
      row.Attach<Button>().clickActions.Add([this, i] { ++clicks[static_cast<std::size_t>(i)]; });
    }
  }
  // The row must be touchable when this is called, because its touch point is dereferenced
  // unchecked. The finger moves in four equal steps, all delivered in one frame. A positive dy
  // moves it upwards and scrolls down the list.
  void DragFrom(const char* row, float dy) {
    const Vector2 at = *input.TouchPoint(*w.Find(row));
    input.PointerDown(0, at);
    for (int step = 1; step <= 4; ++step) input.PointerMove(0, at + Vector2{0, dy * static_cast<float>(step) / 4});
    input.PointerUp(0, at + Vector2{0, dy});
    t.Frames(1);
  }
};

TEST_F(ScrollFixture, ADragOverTheRowsScrollsWithinTheEndsWithoutClicking) {
  EXPECT_FLOAT_EQ(view.range(), 600);
  DragFrom("Row1", 150);
  EXPECT_FLOAT_EQ(view.offset(), 150) << "the list follows the finger";
  EXPECT_EQ(clicks[1], 0) << "a drag is no click";
  // At offset 150, Row3 is still inside the window and can be gripped. 150 - 400 would be -250,
  // which is held at 0.
  DragFrom("Row3", -400);
  EXPECT_FLOAT_EQ(view.offset(), 0) << "not past the top";
  DragFrom("Row2", 2000);
  EXPECT_FLOAT_EQ(view.offset(), 600) << "not past the bottom";
  // A small wobble of the finger is still a tap.
  const Vector2 at = *input.TouchPoint(*w.Find("Row8"));
  input.PointerDown(0, at);
  input.PointerMove(0, at + Vector2{0, 5});
  input.PointerUp(0, at + Vector2{0, 5});
  t.Frames(1);
  EXPECT_EQ(clicks[8], 1);
  EXPECT_FLOAT_EQ(view.offset(), 600);
}

TEST_F(ScrollFixture, TheWheelScrollsTheListUnderItAndShorterContentIsKeptInRange) {
  // The window is anchored to the canvas corner, so its offset is also its position on the canvas,
  // (500, 500).
  const Vector2 inside = window.FindComponent<UiRect>()->anchorOffset;
  input.Wheel(inside, -2);  // towards the player: down the list
  input.Wheel({1500, 500}, -2);  // beside the list: nothing
  t.Frames(1);
  EXPECT_FLOAT_EQ(view.offset(), 2 * view.unitsPerNotch);
  input.Wheel(inside, 1);
  t.Frames(1);
  EXPECT_FLOAT_EQ(view.offset(), view.unitsPerNotch);
  // Content of 300 in a window of 400 leaves nothing to scroll, so the next frame must pull the
  // old offset back to 0.
  content.FindComponent<UiRect>()->sizeOverAnchors.y = 300;  // rows taken away
  t.Frames(1);
  EXPECT_FLOAT_EQ(view.offset(), 0);
}

TEST_F(ScrollFixture, RowsOutsideTheWindowCannotBeTouched) {
  EXPECT_EQ(input.WhyUntouchable(*w.Find("Row3")), "");
  EXPECT_NE(input.WhyUntouchable(*w.Find("Row5")), "") << "below the window";
  // ScrollBy acts at once, without a frame. The window now shows 500 to 900 of the content: Row3,
  // at 300 to 400, has left at the top, and Row7, at 700 to 800, has come into view.
  view.ScrollBy(500);
  EXPECT_NE(input.WhyUntouchable(*w.Find("Row3")), "") << "scrolled above the window";
  ASSERT_TRUE(input.Tap(*w.Find("Row7")));
  t.Frames(1);
  EXPECT_EQ(clicks[7], 1);
}

}  // namespace
}  // namespace brakmoor
