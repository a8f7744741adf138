/*
 * Draws the game's images from simple shapes on request. GameSpriteArt asks HudArt first, then
 * looks for an exact name in the fixed table, then lets Numbered read names that end in digits;
 * the first to answer wins. The drawing functions fill a new Bitmap and return it by value, with
 * later shapes painted over earlier ones, so the order of the calls is the layering. Coordinates
 * are pixels with y growing downward. No finished image is kept here; the only lasting state is
 * the table, built on first use.
 */
#include "scenes/sprite_art.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/image/paint.h"
#include "scenes/hud_art.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {
namespace {

using namespace paint;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDark{0.12f, 0.12f, 0.13f, 1};
constexpr Color kSteel{0.45f, 0.47f, 0.5f, 1};
constexpr Color kGold{1, 0.78f, 0.2f, 1};

// A t of 0 gives a and 1 gives b; t is not clamped. Alpha is set to 1 whatever the inputs have, so
// the result is opaque.
Color Mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1}; }

// --- Rifles: a side view, its parts sized by the rifle's number so no two look alike.
Bitmap Rifle(int index) {
  Bitmap b(256, 112);
  const float t = static_cast<float>(index) / 16.0f;
  const Color furniture[] = {{0.45f, 0.28f, 0.14f, 1}, kDark, {0.62f, 0.55f, 0.38f, 1}, {0.25f, 0.3f, 0.2f, 1}};
  // The remainder picks the furniture, so colours repeat every four rifles; index must not be
  // negative.
  const Color wood = furniture[index % 4];
  // fmod keeps only the fraction, so barrelEnd stays in 200 to 250 and bodyEnd in 150 to 170.
  // Index 8 has t 0.5 and gets 225 and 160. The handguard ends 40 past bodyEnd and must stop
  // before barrelEnd: index 5 is the tightest, with 208.75 against 209.375.
  const float barrelEnd = 200 + 50 * std::fmod(t * 7, 1.0f);
  const float bodyEnd = 150 + 20 * std::fmod(t * 3, 1.0f);
  // Stock: solid, skeletal or folding.
  if (index % 3 == 0) Polygon(b, {{6, 44}, {70, 48}, {70, 66}, {10, 84}, {4, 80}}, wood);
  else if (index % 3 == 1) {
    Line(b, {8, 46}, {70, 52}, 6, kDark);
    Line(b, {8, 80}, {70, 64}, 6, kDark);
    Rect(b, 4, 44, 12, 84, kDark);
  } else {
    Rect(b, 20, 50, 70, 62, wood);
  }
  // Painted after the stock and starting at x 66, it covers the stock's end at 70 and leaves no
  // gap.
  RoundRect(b, 66, 42, bodyEnd, 66, 4, kDark);                           // receiver
  Rect(b, bodyEnd, 48, bodyEnd + 40, 62, wood);                           // handguard
  Rect(b, bodyEnd + 40, 51, barrelEnd, 57, kSteel);                       // barrel
  Rect(b, barrelEnd - 8, 49, barrelEnd, 59, kDark);                       // muzzle
  // Magazine: the AK family's curve, otherwise straight; longer for the machine guns.
  const float magLength = index == 15 ? 46 : index == 16 ? 40 : 30;
  // Indexes 0, 1, 3, 6, 7 and 8 get the slanted shape. Indexes 15 and 16 take the straight one,
  // where their extra length ends at y 110 and 104, still inside the 112-pixel image.
  if (index <= 8 && index != 2 && index != 4 && index != 5)
    Polygon(b, {{100, 64}, {118, 64}, {126 + 6, 64 + magLength}, {110 + 4, 66 + magLength}}, kDark);
  else
    Rect(b, 104, 64, 118, 64 + magLength, kDark);
  Polygon(b, {{124, 64}, {136, 64}, {130, 92}, {120, 90}}, wood);         // grip
  // Top: an optic, a carry handle or iron sights.
  if (index % 4 == 1) {
    RoundRect(b, 84, 26, 140, 38, 5, kDark);
    Rect(b, 100, 36, 108, 44, kDark);
  } else if (index % 4 == 2) {
    Rect(b, 80, 32, 140, 36, kDark);
    Rect(b, 80, 32, 84, 44, kDark);
    Rect(b, 136, 32, 140, 44, kDark);
  } else {
    // Remainders 0 and 3 come here. The sight is placed from barrelEnd, so it moves with the
    // barrel's length, while the optic and the handle stay fixed on the receiver.
    Rect(b, barrelEnd - 20, 42, barrelEnd - 16, 51, kDark);
  }
  if (index == 15) Line(b, {bodyEnd + 20, 57}, {bodyEnd + 10, 92}, 4, kDark);  // bipod
  return b;
}

Bitmap Bazooka() {
  Bitmap b(256, 112);
  RoundRect(b, 10, 44, 246, 64, 6, {0.3f, 0.36f, 0.22f, 1});
  Rect(b, 0, 40, 20, 68, kDark);
  Rect(b, 230, 40, 250, 68, kDark);
  Rect(b, 110, 64, 122, 92, kDark);
  Rect(b, 150, 64, 160, 86, kDark);
  RoundRect(b, 120, 26, 160, 42, 4, kDark);
  return b;
}

// --- Characters: a head and shoulders bust, each with its headgear and colours.
Bitmap Character(int index) {
  Bitmap b(128, 128);
  // Indexed without a check, so index must be 0 to 3; the table passes just these.
  const Color uniform[] = {{0.33f, 0.4f, 0.22f, 1}, {0.1f, 0.12f, 0.18f, 1}, {0.4f, 0.38f, 0.3f, 1}, {0.15f, 0.2f, 0.32f, 1}};
  const Color skin{0.86f, 0.68f, 0.52f, 1};
  RoundRect(b, 20, 84, 108, 128, 18, uniform[index]);
  Circle(b, 64, 56, 26, skin);
  switch (index) {
    // An inner radius of 0 turns the ring into a filled half disc. The sweep from 270 to 450
    // passes through 360, straight up, and so covers the top half in one piece.
    case 0: Ring(b, 64, 52, 0, 29, {0.3f, 0.36f, 0.2f, 1}, 270, 450); break;           // helmet
    case 1: Rect(b, 36, 28, 92, 44, kDark); Rect(b, 44, 50, 84, 58, {0.1f, 0.1f, 0.1f, 1}); break;  // cap, goggles
    case 2:                                                                         // gas mask
      // One pixel wider than the face, so no skin shows around the mask.
      Circle(b, 64, 56, 27, {0.25f, 0.27f, 0.25f, 1});
      Circle(b, 53, 50, 7, {0.6f, 0.8f, 0.85f, 1});
      Circle(b, 75, 50, 7, {0.6f, 0.8f, 0.85f, 1});
      Circle(b, 64, 72, 9, kDark);
      break;
    default: Ring(b, 64, 52, 0, 29, kDark, 270, 450); Rect(b, 40, 60, 88, 80, kDark); break;  // helmet, balaclava
  }
  return b;
}

// --- Consumables and currencies
Bitmap Medicine() {
  Bitmap b(128, 128);
  RoundRect(b, 14, 28, 114, 108, 12, kWhite);
  Rect(b, 52, 40, 76, 96, {0.85f, 0.1f, 0.1f, 1});
  // Both bars are 56 by 24 and share the centre (64, 68), which makes the cross even.
  Rect(b, 36, 56, 92, 80, {0.85f, 0.1f, 0.1f, 1});
  RoundRect(b, 44, 16, 84, 30, 4, kSteel);
  return b;
}
Bitmap Knife() {
  Bitmap b(128, 128);
  Polygon(b, {{20, 108}, {96, 30}, {112, 16}, {104, 40}, {34, 112}}, {0.8f, 0.82f, 0.86f, 1});
  // The handle goes on after the blade to hide its lower end, and the guard then covers the joint.
  Line(b, {14, 114}, {36, 92}, 12, kDark);
  Line(b, {28, 86}, {46, 104}, 6, kSteel);
  return b;
}
Bitmap Grenade() {
  Bitmap b(128, 128);
  Circle(b, 64, 74, 38, {0.24f, 0.34f, 0.18f, 1});
  // Three bands, 3 pixels high, start at y 56, 72 and 88. The disc is about 67 pixels wide at y
  // 56, so a band from 30 to 98 ends at its rim.
  for (int i = 0; i < 3; ++i) Rect(b, 30, 56.0f + 16.0f * static_cast<float>(i), 98, 59.0f + 16.0f * static_cast<float>(i), {0.15f, 0.22f, 0.1f, 1});
  Rect(b, 54, 24, 74, 40, kSteel);
  Ring(b, 86, 30, 8, 12, kSteel);
  return b;
}
Bitmap Gold() {
  Bitmap b(128, 128);
  Circle(b, 64, 64, 54, {0.8f, 0.58f, 0.1f, 1});
  Circle(b, 64, 64, 44, kGold);
  Rect(b, 56, 36, 72, 92, {0.8f, 0.58f, 0.1f, 1});
  return b;
}
Bitmap Diamond() {
  Bitmap b(128, 128);
  Polygon(b, {{20, 46}, {40, 20}, {88, 20}, {108, 46}, {64, 112}}, {0.45f, 0.85f, 1, 1});
  // Repaints everything below y 46 darker, leaving the first colour only on the upper facets.
  Polygon(b, {{20, 46}, {108, 46}, {64, 112}}, {0.25f, 0.6f, 0.95f, 1});
  Polygon(b, {{40, 20}, {64, 46}, {88, 20}}, {0.75f, 0.95f, 1, 1});
  return b;
}

// --- Stars, medals, the lock, the logo
std::vector<Vector2> StarPoints(float cx, float cy, float outer, float inner) {
  std::vector<Vector2> p;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, outer and inner by turns, listed in order round the outline.
    // Point 0 is straight up because y grows downward: for centre (64, 68) and radii 58 and 24 it
    // is (64, 10), and point 5, an inner one, is (64, 92).
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 5, r = i % 2 ? inner : outer;
    p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return p;
}
Bitmap Star() {
  Bitmap b(128, 128);
  Polygon(b, StarPoints(64, 68, 58, 24), kWhite);
  return b;
}
Bitmap Medal(int place) {
  Bitmap b(128, 128);
  const Color metal[] = {kGold, {0.78f, 0.8f, 0.84f, 1}, {0.8f, 0.5f, 0.25f, 1}};
  // The ribbons come first: they end at y 50 and the disc begins at 46, so it hides their ends.
  Polygon(b, {{40, 0}, {60, 0}, {70, 50}, {50, 50}}, {0.8f, 0.15f, 0.15f, 1});
  Polygon(b, {{68, 0}, {88, 0}, {78, 50}, {58, 50}}, {0.15f, 0.3f, 0.8f, 1});
  // The remainder keeps the index inside the array; place counts from 0, which is gold.
  Circle(b, 64, 84, 38, metal[place % 3]);
  Polygon(b, StarPoints(64, 84, 24, 10), Mix(metal[place % 3], kWhite, 0.5f));
  return b;
}
// A closed padlock: the shackle's two legs both go down into the body.
Bitmap Lock() {
  Bitmap b(128, 128);
  Ring(b, 64, 48, 18, 28, kWhite, 270, 450);
  // The legs continue the ring exactly: 64 - 28 and 64 - 18 give 36 and 46, and the right leg
  // mirrors them. They end at y 64, 4 pixels inside the body, so no gap shows.
  Rect(b, 36, 48, 46, 64, kWhite);
  Rect(b, 82, 48, 92, 64, kWhite);
  RoundRect(b, 26, 60, 102, 118, 8, kWhite);
  Circle(b, 64, 84, 8, kDark);
  Rect(b, 60, 84, 68, 102, kDark);
  return b;
}
Bitmap Logo() {
  Bitmap b(256, 256);
  Circle(b, 128, 128, 120, {0.2f, 0.25f, 0.16f, 1});
  Ring(b, 128, 128, 100, 112, kGold);
  Polygon(b, StarPoints(128, 128, 80, 32), kGold);
  Line(b, {40, 200}, {216, 56}, 14, kDark);  // a rifle across it
  return b;
}

// --- Chapter cards: the chapter's ground (dirt in chapter 1, grass in 2 to 4, concrete in 5
// and 6, as its levels have) under its sky, with the chapter's landmark; Survival's at dusk.
Bitmap ChapterCard(int chapter, bool dusk) {
  Bitmap b(256, 160);
  const Color sky = dusk ? Color{0.85f, 0.5f, 0.35f, 1} : Color{0.55f, 0.72f, 0.92f, 1};
  Rect(b, 0, 0, 256, 160, sky);
  if (dusk) Rect(b, 0, 0, 256, 40, Mix(sky, {0.3f, 0.25f, 0.45f, 1}, 0.6f));
  const Color ground = chapter == 1   ? Color{0.55f, 0.42f, 0.28f, 1}
                       : chapter <= 4 ? Color{0.3f, 0.5f, 0.22f, 1}
                                      : Color{0.6f, 0.6f, 0.58f, 1};
  // The shade is derived from the ground, so crates, specks and the chapter 3 hill match each
  // chapter's colour.
  const Color stone{0.5f, 0.48f, 0.45f, 1}, roof{0.45f, 0.2f, 0.15f, 1}, shade = Mix(ground, kDark, 0.35f);
  // The landmarks are painted before the ground, which then covers whatever reaches below y 112,
  // such as the feet of the water tower at 118.
  switch (chapter) {
    case 1:  // a water tower over the dirt yard
      Rect(b, 170, 40, 214, 76, stone);
      Line(b, {176, 76}, {172, 118}, 4, kDark), Line(b, {208, 76}, {212, 118}, 4, kDark);
      Line(b, {174, 96}, {210, 96}, 3, kDark);
      break;
    case 2:  // a barn in the fields
      Polygon(b, {{150, 70}, {190, 44}, {230, 70}}, roof);
      Rect(b, 156, 70, 224, 112, {0.6f, 0.25f, 0.2f, 1});
      Rect(b, 180, 86, 200, 112, kDark);
      break;
    case 3:  // a radio mast on a hill
      Polygon(b, {{120, 112}, {180, 80}, {240, 112}}, shade);
      Line(b, {190, 20}, {180, 84}, 4, kDark), Line(b, {190, 20}, {200, 84}, 4, kDark);
      Circle(b, 190, 20, 5, {0.9f, 0.2f, 0.2f, 1});
      break;
    case 4:  // a stone bridge over a river
      Rect(b, 0, 112, 256, 126, {0.3f, 0.45f, 0.7f, 1});
      Rect(b, 40, 92, 216, 104, stone);
      // The piers start at x 60, 120 and 180 and reach y 120, so they stand in the river painted
      // before them.
      for (int i = 0; i < 3; ++i) Rect(b, 60.0f + 60.0f * static_cast<float>(i), 104, 76.0f + 60.0f * static_cast<float>(i), 120, stone);
      break;
    case 5:  // a factory with its chimney
      Rect(b, 120, 64, 230, 112, stone);
      Polygon(b, {{120, 64}, {146, 48}, {146, 64}}, stone), Polygon(b, {{146, 64}, {172, 48}, {172, 64}}, stone);
      Rect(b, 200, 14, 214, 64, {0.45f, 0.3f, 0.25f, 1});
      Circle(b, 216, 10, 8, {0.8f, 0.8f, 0.8f, 0.8f});
      break;
    default:  // the city's towers
      for (int i = 0; i < 4; ++i) {
        // The tops come out as 30, 66, 48 and 30, an uneven skyline without random numbers. The
        // last tower ends at x 248, inside the image.
        const float x = 110 + 36 * static_cast<float>(i), top = 30.0f + 18.0f * static_cast<float>((i * 5) % 3);
        Rect(b, x, top, x + 30, 112, Mix(stone, kDark, 0.2f * static_cast<float>(i % 2)));
        // Stopping before y 104 keeps a window 6 pixels high clear of the ground at 112.
        for (float y = top + 8; y < 104; y += 14) Rect(b, x + 6, y, x + 12, y + 6, {0.95f, 0.85f, 0.5f, 1});
      }
      break;
  }
  // Chapter 4 is apart because full ground from y 112 would bury the river. Its ground starts at
  // 126, with a bank at either end where the bridge's deck stops, x 40 and 216.
  if (chapter != 4) Rect(b, 0, 112, 256, 160, ground);
  else Rect(b, 0, 126, 256, 160, ground), Rect(b, 0, 104, 40, 112, ground), Rect(b, 216, 104, 256, 112, ground);
  // A few crates of cover in the foreground, and the ground's grain.
  for (int i = 0; i < 3; ++i) Rect(b, 20.0f + 34.0f * static_cast<float>(i), 124, 44.0f + 34.0f * static_cast<float>(i), 142, shade);
  // Multiplying and wrapping scatters the specks the same way on every call. Speck 5 starts at x
  // 265 - 256 = 9 and y 144 + 7 = 151; the largest start is x 239, so none crosses the right edge.
  for (int i = 0; i < 24; ++i)
    Rect(b, static_cast<float>((i * 53) % 256), 144.0f + static_cast<float>((i * 7) % 14), static_cast<float>((i * 53) % 256) + 6,
         146.0f + static_cast<float>((i * 7) % 14), shade);
  return b;
}

// --- Cards: levels and maps, each a landscape of its own.
Bitmap Landscape(int n, bool framed) {
  Bitmap b(256, 160);
  // Sky and ground repeat every seven numbers, while the hills below use n itself and still
  // differ. For n 6, t is 1: the sky is fully orange and the ground's fraction wraps back to 0,
  // its green end.
  const float t = static_cast<float>(n % 7) / 6.0f;
  const Color sky = Mix({0.55f, 0.7f, 0.9f, 1}, {0.9f, 0.6f, 0.35f, 1}, t);
  const Color ground = Mix({0.35f, 0.5f, 0.25f, 1}, {0.6f, 0.5f, 0.35f, 1}, std::fmod(t * 3, 1.0f));
  Rect(b, 0, 0, 256, 160, sky);
  // The outline begins at the bottom left and is closed at the bottom right, so the polygon fills
  // down to the edge. Between them the ridge stays within y 76 to 124, and raising n by one slides
  // the same wave 32 pixels to the left.
  std::vector<Vector2> hills{{0, 160}, {0, 100}};
  for (int i = 0; i <= 8; ++i)
    hills.push_back({32.0f * static_cast<float>(i), 100 - 24 * std::sin(static_cast<float>(i + n) * 1.3f)});
  hills.push_back({256, 160});
  Polygon(b, hills, ground);
  // One to four buildings: for n 3 they start at x 30, 85, 140 and 195 with heights 20, 30, 40 and
  // 20.
  for (int i = 0; i < 1 + n % 4; ++i) {  // buildings
    const float x = 30 + 55 * static_cast<float>(i), h = 20 + 10 * static_cast<float>((n + i) % 3);
    Rect(b, x, 118 - h, x + 36, 122, {0.55f, 0.52f, 0.48f, 1});
  }
  if (framed) {
    Rect(b, 0, 0, 256, 6, kGold), Rect(b, 0, 154, 256, 160, kGold), Rect(b, 0, 0, 6, 160, kGold), Rect(b, 250, 0, 256, 160, kGold);
  }
  return b;
}

// --- The interface's pieces: tinted by the widget's colour, so drawn in white.
Bitmap Panel(float radius) {
  Bitmap b(96, 48);
  RoundRect(b, 0, 0, 96, 48, radius, kWhite);
  return b;
}
Bitmap Frame() {
  Bitmap b(96, 48);
  RoundRect(b, 0, 0, 96, 48, 8, kWhite);
  RoundRect(b, 4, 4, 92, 44, 5, {1, 1, 1, 0});
  Bitmap out(96, 48);
  // Keep only the border: clear the inside of the filled shape.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 96; ++x) {
      std::uint8_t* p = out.at(x, y);
      // Clears x 5 to 90 and y 5 to 42. Outside that, alpha is copied from b, which keeps the
      // rounded outer corners, and the colour is white everywhere so that only alpha carries the
      // shape.
      const bool inside = x >= 5 && x < 91 && y >= 5 && y < 43;
      p[0] = p[1] = p[2] = 255;
      p[3] = inside ? 0 : b.at(x, y)[3];
    }
  return out;
}
Bitmap Dot() {
  Bitmap b(64, 64);
  Circle(b, 32, 32, 28, kWhite);
  return b;
}
// The player on the minimap: an arrowhead pointing the way the player faces (the map's top).
Bitmap Marker() {
  Bitmap b(64, 64);
  // The larger dark arrow goes first, so its rim remains as an outline round the white one.
  Polygon(b, {{32, 2}, {60, 60}, {32, 46}, {4, 60}}, kDark);
  Polygon(b, {{32, 10}, {52, 54}, {32, 42}, {12, 54}}, kWhite);
  return b;
}
Bitmap Spinner() {
  Bitmap b(128, 128);
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 30;
    // Twelve steps of 30 degrees close the circle, and arcs of 22 leave gaps of 8. Alpha climbs
    // from 0.15 to exactly 1 at i 11, hence the division by 11.
    Ring(b, 64, 64, 40, 58, {1, 1, 1, 0.15f + 0.85f * static_cast<float>(i) / 11}, a, a + 22);
  }
  return b;
}
Bitmap Bar() {
  Bitmap b(128, 24);
  RoundRect(b, 0, 0, 128, 24, 6, kWhite);
  Rect(b, 0, 4, 128, 8, {1, 1, 1, 0.4f});
  return b;
}
Bitmap Placeholder() {
  // Magenta and black squares: a missing image shows, and says so.
  Bitmap b(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = b.at(x, y);
      // Squares of 16 pixels, four to a side, magenta where column and row add up to an even
      // number.
      const bool m = ((x / 16) + (y / 16)) % 2 == 0;
      p[0] = m ? 255 : 0, p[1] = 0, p[2] = m ? 255 : 0, p[3] = 255;
    }
  return b;
}

struct Art {
  // A view does not own its text, so the name must live as long as the table; the literals do, and
  // the rifle rows' names have to.
  std::string_view name;
  std::function<Bitmap()> make;
};

const std::vector<Art>& Table() {
  // A static local is initialised once, on the first call, even if several threads arrive
  // together.
  static const std::vector<Art> table = [] {
    std::vector<Art> t = {
        {"rifle", [] { return Rifle(0); }},
        {"bazooka", Bazooka},
        {"Soldier", [] { return Character(0); }},
        {"Swat", [] { return Character(1); }},
        {"GasMask", [] { return Character(2); }},
        {"SwatGuy", [] { return Character(3); }},
        {"medicine", Medicine},
        {"knife", Knife},
        {"grenade", Grenade},
        {"gold", Gold},
        {"Gold", Gold},
        {"diamond", Diamond},
        {"Diamond", Diamond},
        {"star", Star},
        {"MissionLogo", [] { return Medal(0); }},
        {"medal-gold", [] { return Medal(0); }},
        {"medal-silver", [] { return Medal(1); }},
        {"medal-bronze", [] { return Medal(2); }},
        {"lock", Lock},
        {"logo", Logo},
        {"level", [] { return Landscape(0, true); }},
        {"tab", [] { return Panel(10); }},
        {"button", [] { return Panel(12); }},
        {"claim", [] { return Panel(20); }},
        {"slot-frame", Frame},
        {"online", Dot},
        {"map-marker", Marker},
        {"loading-circle", Spinner},
        {"HealthBar", Bar},
        {"placeholder", Placeholder},
    };
    for (int i = 0; i < kRifleCount; ++i) {
      // The pointer is used without a check, so RifleRowOf must have a row for every index below
      // kRifleCount.
      const RifleRow& r = *RifleRowOf(i);
      // Captures i by value, as the function runs long after the loop. Rifles follow the fixed
      // entries, and the first match wins, so one named like an earlier entry would not be
      // reached.
      t.push_back({r.name, [i] { return Rifle(i); }});
    }
    return t;
  }();
  return table;
}

// "map3", "chapter2", "survival5": the numbered cards.
std::optional<Bitmap> Numbered(std::string_view name) {
  for (const std::string_view prefix : {"map", "chapter", "survival"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    // Checked before stoi so that it cannot throw: only one or two digits pass. "map07" is map 7,
    // while "map" and "map100" give none.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const int n = std::stoi(std::string(digits));
    if (prefix == "map") return Landscape(n, false);
    // Only the chapter and survival cards have this range; maps have already returned and accept 0
    // to 99.
    if (n < 1 || n > 6) return std::nullopt;
    return ChapterCard(n, prefix == "survival");
  }
  return std::nullopt;
}

}  // namespace

std::optional<Bitmap> GameSpriteArt(std::string_view name) {
  // A name HudArt knows hides the same name in the table or among the numbered cards.
  if (std::optional<Bitmap> hud = HudArt(name)) return hud;
  for (const Art& a : Table())
    if (a.name == name) return a.make();
  return Numbered(name);
}

}  // namespace brakmoor
