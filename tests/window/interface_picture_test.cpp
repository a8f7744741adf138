// The interface drawn by the window's renderer, looked at structurally: where text shows,
// what a press or a panel switch changes, in the window tests' window (640x360).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/ui_rect.h"
#include "window/drawn_menu_fixture.h"

namespace brakmoor {
namespace {

struct InterfacePicture : test::DrawnMenuFixture {
  void SetUp() override {
    test::DrawnMenuFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ReachMenu();
  }

  Picture Draw(bool step = true) {
    if (step) Frames(1);
    Picture p;
    std::string why;
    EXPECT_TRUE(rendering->Capture(&p, &why)) << why;
    EXPECT_EQ(rendering->renderer().stats().errors, 0);
    return p;
  }
  // A widget's rectangle in the drawable's pixels.
  ScreenRect RectOf(const std::string& name) {
    ScreenRect r;
    SceneObject* o = world().FindAny(name);
    EXPECT_TRUE(o && ScreenRectOf(*o, &r)) << name;
    // In the drawable's pixels, as drawn.
    const float k = o ? CanvasOf(*o)->pixelScale() : 1;
    return {r.xMin * k, r.yMin * k, r.xMax * k, r.yMax * k};
  }
  // Pixels in a rect brighter than `level` in every channel (white text on dark panels).
  static int Bright(const Picture& p, const ScreenRect& r, int level = 180) {
    int n = 0;
    for (int y = static_cast<int>(r.yMin); y < static_cast<int>(r.yMax); ++y)
      for (int x = static_cast<int>(r.xMin); x < static_cast<int>(r.xMax); ++x) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(p.height - 1 - y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
        n += px[0] > level && px[1] > level && px[2] > level;
      }
    return n;
  }
  static int Differ(const Picture& a, const Picture& b, const ScreenRect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.yMin); y < static_cast<int>(r.yMax); ++y)
      for (int x = static_cast<int>(r.xMin); x < static_cast<int>(r.xMax); ++x) {
        const std::size_t i = (static_cast<std::size_t>(a.height - 1 - y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4;
        n += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) > 30;
      }
    return n;
  }
};

TEST_F(InterfacePicture, TheGoldLabelsTextIsDrawnInItsRectInAnyAlphabet) {
  Label& gold = *world().Find("Gold")->FindComponent<Label>();
  const ScreenRect r = RectOf("Gold");
  struct Case {
    const char* text;
    bool drawn;
  };
  for (const Case c : {Case{"", false}, Case{"8888", true}, Case{"Щит 兵", true}}) {
    SCOPED_TRACE(c.text);
    gold.text = c.text;
    const Picture p = Draw(false);
    EXPECT_EQ(Bright(p, r) > 10, c.drawn) << Bright(p, r);
  }
}

TEST_F(InterfacePicture, APressedButtonChangesItsPixelsAndATabShowsItsPanel) {
  SceneObject& tab = *world().Find("StoreTab");
  const ScreenRect r = RectOf("StoreTab");
  const Picture before = Draw();
  Input& input = device().Subsystem<Input>();
  std::string why;
  ASSERT_TRUE(input.Press(tab, &why)) << why;
  const Picture pressed = Draw();
  EXPECT_GT(Differ(before, pressed, r), static_cast<int>(r.width() * r.height() / 4)) << "the pressed look";
  input.Release(tab);
  Frames(3);
  const Picture after = Draw();
  // The store's panel now covers the middle of the screen.
  const ScreenRect middle{r.xMax + 50, 200, static_cast<float>(after.width) - 50, static_cast<float>(after.height) - 150};
  EXPECT_GT(Differ(before, after, middle), 1000) << "the panel switched";
}

}  // namespace
}  // namespace brakmoor
