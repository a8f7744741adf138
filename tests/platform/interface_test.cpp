// The interface as a renderer receives it, headless: text laid out from a real font, images
// made in code, the overlay written from the canvases at any screen size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "bot/launch.h"
#include "menu/menu_fixture.h"
#include "platform/image/paint.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/text/text_layout.h"
#include "platform/text/utf8.h"
#include "platform/ui/interface_writer.h"
#include "platform/ui/scrolling_list.h"
#include "platform/ui/ui_rect.h"
#include "scenes/sprite_art.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {
namespace {

// A failed open fails the running test and prints the loader's own message. The text tests and the
// menu overlay both open their fonts here, so both lay text out with the same real font.
std::unique_ptr<Fonts> OpenFonts() {
  std::string error;
  auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
  EXPECT_TRUE(fonts) << error;
  return fonts;
}

TEST(Utf8, DecodesLettersAndReplacesWhatIsNotUtf8) {
  struct Case {
    const char* text;
    std::u32string expected;
  };
  // Malformed input gives one U+FFFD for each bad byte, not one for each broken sequence: the two
  // bytes E4 BD become two marks and the three bytes of the surrogate become three. The stray byte
  // case is written as two literals because in "\x80b" the b would be read as part of the hex
  // escape.
  const Case cases[] = {
      {"Soldat", U"Soldat"},
      {"Ÿö 兵士 Щ", U"Ÿö 兵士 Щ"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\x80" "b", U"a\uFFFDb"},          // a stray continuation byte
      {"\xE4\xBD", U"\uFFFD\uFFFD"},       // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},       // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(Fonts, AMissingFontIsAClearErrorAtStart) {
  std::string error;
  EXPECT_FALSE(Fonts::Open("/nonexistent/fonts", &error));
  EXPECT_NE(error.find("DejaVuSans.ttf is missing"), std::string::npos) << error;
}

// The fonts must be declared before the atlas: members are built in order and the atlas is built
// from *fonts. Destruction runs the other way, so the atlas is gone before the fonts it refers to.
struct TextFixture : ::testing::Test {
  std::unique_ptr<Fonts> fonts = OpenFonts();
  GlyphAtlas atlas{*fonts};
};

TEST_F(TextFixture, LinesWrapBetweenWordsAndSitWhereTheAlignmentSays) {
  TextStyle style;
  style.pixelSize = 20;
  const Vector2 box{200, 200};
  const TextLayout one = LayOutText(atlas, "GOLD", style, box);
  EXPECT_EQ(one.lines, 1);
  // Fatal on a mismatch, because the lines below read the first and last glyph and an empty list
  // has neither.
  ASSERT_EQ(one.glyphs.size(), 4u);
  // Centred: as much room left as right, above as below.
  const float left = one.glyphs.front().x, right = box.x - (one.glyphs.back().x + one.glyphs.back().width);
  EXPECT_NEAR(left, right, 3);

  // The same sentence is laid out twice in a box 120 wide: with wrapping it needs three lines or
  // more and no glyph passes the right edge (one pixel is allowed), without wrapping it stays one
  // line and may run past the box.
  const TextLayout wrapped = LayOutText(atlas, "BUY THE RIFLE FOR 400 GOLD NOW", style, {120, 200});
  EXPECT_GE(wrapped.lines, 3);
  for (const PlacedGlyph& g : wrapped.glyphs) EXPECT_LE(g.x + g.width, 121);
  style.wrap = false;
  EXPECT_EQ(LayOutText(atlas, "BUY THE RIFLE FOR 400 GOLD NOW", style, {120, 200}).lines, 1);
  // Wrapping is still off here, so this shows that a line break in the text itself counts whatever
  // the wrap setting.
  EXPECT_EQ(LayOutText(atlas, "A\nB", style, box).lines, 2);

  struct Case {
    TextAlign align;
    bool atLeft, atTop;
  };
  // The box is 200 by 200, so 50 is a quarter of the way in. A single 20 pixel letter starts
  // before it when aligned to the left or top and well after it when aligned to the right or
  // bottom.
  for (const Case c : {Case{TextAlign::UpperLeft, true, true}, Case{TextAlign::LowerRight, false, false}}) {
    style.alignment = c.align;
    const TextLayout l = LayOutText(atlas, "X", style, box);
    ASSERT_EQ(l.glyphs.size(), 1u);
    EXPECT_EQ(l.glyphs[0].x < 50, c.atLeft);
    EXPECT_EQ(l.glyphs[0].y < 50, c.atTop);
  }
}

TEST_F(TextFixture, NonLatinLettersAndMarkupHaveGlyphs) {
  TextStyle style;
  style.pixelSize = 24;
  const TextLayout l = LayOutText(atlas, "Щит Ωμέγα", style, {400, 60});
  EXPECT_EQ(l.glyphs.size(), 8u) << "every letter drawn, the space not";
  style.richText = true;
  const TextLayout marked = LayOutText(atlas, "<color=#ff0000>RED</color> <b>B</b> <odd>", style, {400, 60});
  // RED gives 3 glyphs, B gives 1 and <odd> gives 5: tags the layout knows vanish from the text,
  // while an unknown one is drawn letter by letter. Spaces add nothing, so index 3 below is the B,
  // which comes after the closing colour tag and must carry no colour of its own.
  ASSERT_EQ(marked.glyphs.size(), 3u + 1 + 5);
  EXPECT_TRUE(marked.glyphs[0].hasColor);
  EXPECT_FLOAT_EQ(marked.glyphs[0].color.r, 1);
  EXPECT_FALSE(marked.glyphs[3].hasColor);
}

TEST_F(TextFixture, TheAtlasGrowsWhenFullAndLayoutsAreKept) {
  const int start = atlas.height();
  const std::uint64_t version = atlas.version();
  // 239 characters here and 62 in the next loop, all at size 64, are meant to overflow the
  // starting height. The version must move when that happens, while the epoch staying at 1 shows
  // that the atlas was extended and not begun afresh.
  for (char32_t c = 0x410; c < 0x4FF; ++c) atlas.Get(c, 64, false);
  for (char32_t c = 0x391; c < 0x3CF; ++c) atlas.Get(c, 64, true);
  EXPECT_GT(atlas.height(), start);
  EXPECT_GT(atlas.version(), version);
  EXPECT_EQ(atlas.epoch(), 1u) << "grown, not started again";

  TextLayoutCache cache(atlas);
  TextStyle style;
  // Three frames ask for the same two texts, six requests in all, and only two layouts may be
  // made. Ending a frame must therefore not drop what that frame used.
  for (int frame = 0; frame < 3; ++frame) {
    cache.Get("0", style, {100, 40});
    cache.Get("DIAMONDS", style, {100, 40});
    cache.EndFrame();
  }
  EXPECT_EQ(cache.layoutsMade(), 2u);
  // The style and box are as before and only the text differs, which is enough to need a third
  // layout.
  cache.Get("1", style, {100, 40});
  EXPECT_EQ(cache.layoutsMade(), 3u);
}

// An arc given over the top (270 to 450 degrees, clockwise from the top) is the upper half.
TEST(Paint, AnArcOverTheTopIsPaintedWhole) {
  // The ring is centred at 32,32 and covers radii 20 to 30; every point below lies about 25 from
  // the centre, so only its angle decides. The range runs past 360: the point 50,14 is at 45
  // degrees, which falls inside 270 to 450 only when counted as 405. The points at y 28 sit just
  // above the level of the centre, close to both ends of the arc.
  Bitmap b(64, 64);
  paint::Ring(b, 32, 32, 20, 30, Color::white(), 270, 450);
  const struct {
    int x, y;
    bool painted;
  } points[] = {{7, 28, true}, {32, 7, true}, {56, 28, true}, {14, 14, true}, {50, 14, true},
                {32, 57, false}, {14, 50, false}, {50, 50, false}};
  for (const auto& p : points) EXPECT_EQ(b.at(p.x, p.y)[3] > 0, p.painted) << p.x << "," << p.y;
}

TEST(SpriteArt, EveryFamilyHasDistinctImagesAndOtherNamesHaveNone) {
  std::vector<std::string> names = {"rifle", "bazooka", "Soldier", "Swat", "GasMask", "SwatGuy", "medicine", "knife",
                                    "grenade", "gold", "Diamond", "star", "MissionLogo", "medal-silver", "lock", "logo",
                                    "level", "tab", "slot-frame", "online", "loading-circle", "HealthBar", "map1", "map4",
                                    "chapter1", "chapter2", "chapter3", "chapter4", "chapter5", "chapter6",
                                    "survival1", "survival6"};
  // The rifles come from the catalogue itself, so a row added there without art fails this test.
  for (const RifleRow& r : RifleRows()) names.emplace_back(r.name);
  std::set<std::vector<std::uint8_t>> seen;
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const auto art = GameSpriteArt(n);
    ASSERT_TRUE(art);
    int drawn = 0;
    // Pixels are four bytes with alpha last, so the walk starts at 3 and counts those not fully
    // transparent. More than a twentieth of the image must be drawn.
    for (std::size_t i = 3; i < art->rgba.size(); i += 4) drawn += art->rgba[i] > 0;
    EXPECT_GT(drawn, art->width * art->height / 20) << "something is drawn";
    seen.insert(art->rgba);
  }
  // The set keeps one entry for identical pixel data, so its size is the number of different
  // images. Up to three names may repeat the picture of another.
  EXPECT_GE(seen.size(), names.size() - 3) << "gold/Gold-like aliases aside, each looks its own";
  // A family name alone is not enough: "map" without a number and a chapter number past the last
  // one both give no image, the same as an unknown name.
  EXPECT_FALSE(GameSpriteArt("no-such-sprite"));
  EXPECT_FALSE(GameSpriteArt("map"));
  EXPECT_FALSE(GameSpriteArt("chapter7")) << "six chapters";
}

// The interface of the real menu, written for a screen of a given size.
struct MenuOverlay : test::MenuFixture {
  std::unique_ptr<InterfaceWriter> writer;
  // Null until Start has run. Draw and the tests that look up images by name go through it, so
  // Start comes first in each test.
  Rendering* rendering = nullptr;

  void Start(int width, int height) {
    rendering = &device().Subsystem<Rendering>();
    rendering->SetRenderer(std::make_shared<NullRenderer>());  // as a window would: pixels
    rendering->SetDrawableSize(width, height);
    writer = std::make_unique<InterfaceWriter>(OpenFonts(), &GameSpriteArt);
    writer->Install(device());
    ReachMenu();
  }
  // Presents once and hands out the overlay of that frame. Tests call it again after a change,
  // since an overlay taken earlier does not show the change.
  const Overlay& Draw() {
    rendering->Present();
    return rendering->lastFrame().overlay;
  }
  // A widget's rectangle in the drawable's pixels.
  ScreenRect RectOf(const std::string& path) {
    ScreenRect r;
    SceneObject* o = &Object(path);
    EXPECT_TRUE(o && ScreenRectOf(*o, &r)) << path;
    // In the drawable's pixels, as drawn.
    const float k = o ? CanvasOf(*o)->pixelScale() : 1;
    // ScreenRectOf answers in the canvas's own units while quads are in pixels, so each edge is
    // multiplied by the canvas scale: at a scale of 2, an edge at 50 is drawn at pixel 100.
    return {r.xMin * k, r.yMin * k, r.xMax * k, r.yMax * k};
  }
};

// Every label of the world that wraps, shown or not, keeps its words whole: a word too long
// for its label would be cut into pieces on two lines ("GRENA" over "DE").
void ExpectWordsWhole(World& world, GlyphAtlas& atlas) {
  int looked = 0;
  for (Label* label : world.FindAllInWorld<Label>(true)) {
    const SceneObject& o = label->sceneObject();
    const Canvas* canvas = CanvasOf(o);
    ScreenRect r;
    // Labels without a canvas, without wrapping, without text or without a rectangle have nothing
    // to wrap and are passed over. They do not count as looked at.
    if (!canvas || !label->wrap || label->text.empty() || !ScreenRectOf(o, &r)) continue;
    const float k = canvas->pixelScale();
    // The style and the box are scaled by the same factor, so lines break where they would in the
    // drawn interface.
    const TextLayout l = LayOutText(atlas, label->text, InterfaceWriter::StyleOf(*label, k), {r.width() * k, r.height() * k});
    std::istringstream in(label->text);
    int words = 0;
    for (std::string word; in >> word;) ++words;
    ++looked;
    // Breaking only between words gives at most one line for each word, so more lines than words
    // means a word was split: "GRENADE" on two lines is 2 against 1 and fails.
    EXPECT_LE(l.lines, words) << o.name() << " under " << (o.transform().parent() ? o.transform().parent()->sceneObject().name() : "") << ": \"" << label->text << "\"";
  }
  // Keeps the check from passing on a world where nearly every label was skipped.
  EXPECT_GT(looked, 20);
}

TEST_F(MenuOverlay, TheGoldLabelsGlyphsSitInItsRect) {
  Start(1280, 720);
  Label& label = *world().Find("Gold")->FindComponent<Label>();
  label.text = "4250";
  const Overlay& o = Draw();
  const ScreenRect gold = RectOf("Gold");
  std::size_t inside = 0;
  // Text is drawn from the glyph atlas image, so filtering on it leaves out any background or icon
  // in the same place. A quad counts only when it lies wholly in the label's rectangle, give or
  // take a pixel.
  for (const OverlayQuad& q : o.quads)
    if (q.image == rendering->ImageNamed("interface glyph atlas") && q.x0 >= gold.xMin - 1 && q.x1 <= gold.xMax + 1 &&
        q.y0 >= gold.yMin - 1 && q.y1 <= gold.yMax + 1)
      ++inside;
  EXPECT_EQ(inside, 4u) << "one glyph a digit, all in the label's rect";
}

TEST_F(MenuOverlay, EveryWidgetStaysOnScreenFromSmallToLargeWindows) {
  Start(800, 600);
  // The name popup in its corner, with a refusal as long as the backend words one.
  Object("DisplayNamePopUp").SetActive(true);
  Object("DisplayNameMessage").FindComponent<Label>()->text =
      "The display name must be 3 to 20 letters, digits or spaces, and not one another player has";
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}, Size{1024, 1280}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    // Only the drawable size changes between rounds; the menu is not started again, so the running
    // interface has to follow the new size at the next draw.
    rendering->SetDrawableSize(s.w, s.h);
    const Overlay& o = Draw();
    // Without this an empty overlay would pass every bound below.
    ASSERT_GT(o.quads.size(), 50u);
    for (const OverlayQuad& q : o.quads) {
      ASSERT_GE(q.x0, -1);
      ASSERT_GE(q.y0, -1);
      ASSERT_LE(q.x1, s.w + 1);
      ASSERT_LE(q.y1, s.h + 1);
    }
  }
}

TEST_F(MenuOverlay, NoLabelOfTheMenuOrOfALevelCutsAWord) {
  Start(1280, 720);
  ExpectWordsWhole(world(), writer->atlas());

  // The level runs on a device of its own beside the menu's. It borrows the menu writer's atlas,
  // which is only needed here to lay the labels out.
  test::TestDevice level(test::GameCatalog());
  GameManager& hub = test::FreshHub(level, 1, "Level1.1");
  hub.MedAmount = hub.KnifeAmount = hub.GrenadeAmount = hub.BazookaAmount = 3;  // every control shown
  test::LoadLevelScene(level, "Level1.1");
  level.device->Subsystem<Rendering>().SetDrawableSize(1280, 720);
  ExpectWordsWhole(level.world(), writer->atlas());
}

TEST_F(MenuOverlay, OnlyTheChosenTabIsFilledTheOthersShowTheirBorder) {
  Start(1280, 720);
  Tap("WeaponTab");
  // Sorts the quads inside a tab's rectangle, caption glyphs aside, into fills and border strips.
  // In a tab of 100 by 30, a quad of 99 by 29 counts as a fill; one of 100 by 2 misses the height
  // and, being thinner than 8, counts as a strip. A filled tab gives 1 and 0, a bordered one 0 and
  // 4.
  auto looks = [&](const Overlay& o, const std::string& tab) {
    const ScreenRect r = RectOf(tab);
    int whole = 0, strips = 0;
    for (const OverlayQuad& q : o.quads) {
      const bool inside = q.x0 >= r.xMin - 1 && q.x1 <= r.xMax + 1 && q.y0 >= r.yMin - 1 && q.y1 <= r.yMax + 1;
      if (!inside || q.image == rendering->ImageNamed("interface glyph atlas")) continue;
      if (q.x1 - q.x0 > r.width() - 2 && q.y1 - q.y0 > r.height() - 2) ++whole;
      else if (std::min(q.x1 - q.x0, q.y1 - q.y0) < 8) ++strips;
    }
    return std::pair{whole, strips};
  };
  for (const auto& [chosen, other] : {std::pair{"ak101Tab", "ak102Tab"}, std::pair{"ak102Tab", "ak101Tab"}}) {
    SCOPED_TRACE(chosen);
    // The first round expects ak101Tab to be chosen already when the weapon page opens, so only
    // the second round taps.
    if (std::string(chosen) == "ak102Tab") Tap(chosen);
    Frames(1);
    const Overlay& o = Draw();
    EXPECT_EQ(looks(o, chosen), std::pair(1, 0)) << "filled";
    EXPECT_EQ(looks(o, other), std::pair(0, 4)) << "its border only";
  }
}

TEST_F(MenuOverlay, AnUnknownSpriteIsOneLogLineAndAPlaceholder) {
  Start(1280, 720);
  SceneObject* gold = world().Find("Gold");
  ASSERT_TRUE(gold);
  Image& image = gold->Attach<Image>();
  image.sprite = "no-such-sprite";
  Draw();
  Draw();
  // The sprite is looked for in two draws but reported once, so a missing image does not fill the
  // log frame after frame.
  EXPECT_EQ(t->log().Count("No image for the sprite no-such-sprite"), 1u);
}

TEST_F(MenuOverlay, AScrollingListsRowsAreCutToItsWindow) {
  Start(1280, 720);
  Tap("MissionTab");
  Tap("MultiplayerMissionsTab");
  Frames(2);
  const std::string list = "MultiplayerMissionsPage/ContentView";
  const ScreenRect window = RectOf(list);
  auto quadsIn = [&](const Overlay& o, const ScreenRect& r) {
    return std::count_if(o.quads.begin(), o.quads.end(), [&](const OverlayQuad& q) {
      return q.x0 >= r.xMin - 1 && q.x1 <= r.xMax + 1 && q.y0 >= r.yMin - 1 && q.y1 <= r.yMax + 1;
    });
  };
  const std::string last = list + "/Content/Mission15";
  // The unscrolled round has to come first, because the list stays scrolled for the rest of the
  // test.
  for (const bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled ? "scrolled to the end" : "at the top");
    if (scrolled) {
      ScrollingList& view = *Object(list).FindComponent<ScrollingList>();
      // The range is the whole distance the list can move, so one step from the top reaches the
      // end.
      view.ScrollBy(view.range());
    }
    const Overlay& o = Draw();
    std::size_t cut = 0;
    for (const OverlayQuad& q : o.quads) {
      // A negative clip marks a quad that is not cut; any other value is an index into the
      // overlay's clips.
      if (q.clip < 0) continue;
      ++cut;
      const OverlayClip& c = o.clips[static_cast<std::size_t>(q.clip)];
      EXPECT_NEAR(c.y1, window.yMax, 1);
      EXPECT_NEAR(c.y0, window.yMin, 1);
      EXPECT_TRUE(q.y1 > c.y0 && q.y0 < c.y1) << "a quad wholly outside the window is not written";
    }
    EXPECT_GT(cut, 20u);
    // The row's rectangle is read again in each round and moves with the content. At the top it
    // lies below the window, where its quads are left out, so none are found until the list is
    // scrolled.
    EXPECT_EQ(quadsIn(o, RectOf(last)) > 0, scrolled) << "the last row shows once scrolled to";
  }
}

TEST_F(MenuOverlay, EveryContentPanelHoldsItsOwnWidgets) {
  Start(1280, 720);
  // A content panel is a child of the menu's canvas with a close button; what a scrolling list
  // holds is cut to its window and not looked at here.
  std::function<void(SceneObject&, const ScreenRect&, const std::string&)> inside =
      [&](SceneObject& o, const ScreenRect& panel, const std::string& where) {
        // The walk goes down through all levels but compares each widget with the outermost panel,
        // not with its direct parent. Both rectangles are in canvas units, so no scaling is
        // needed.
        for (SceneObject* child : o.transform().children()) {
          ScreenRect r;
          ASSERT_TRUE(ScreenRectOf(*child, &r));
          const std::string path = where + "/" + child->name();
          EXPECT_TRUE(r.xMin >= panel.xMin - 1 && r.xMax <= panel.xMax + 1 && r.yMin >= panel.yMin - 1 &&
                      r.yMax <= panel.yMax + 1)
              << path << " pokes out of its panel";
          // The list itself has been checked just above; only what it holds is skipped.
          if (!child->FindComponent<ScrollingList>()) inside(*child, panel, path);
        }
      };
  int panels = 0;
  for (SceneObject* o : Object("Canvas").transform().children()) {
    // Children of the canvas that lack either a close button or a title are not taken for content
    // panels.
    if (!o->transform().Find("CloseButton") || !o->transform().Find("Title")) continue;
    ++panels;
    ScreenRect panel;
    ASSERT_TRUE(ScreenRectOf(*o, &panel));
    inside(*o, panel, o->name());
  }
  // Guards the filter above: if the widgets it looks for were renamed, no panel would be checked
  // and the test would otherwise pass.
  EXPECT_GE(panels, 16) << "the menu's content panels";
}

}  // namespace
}  // namespace brakmoor
