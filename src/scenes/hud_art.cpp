#include "scenes/hud_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/image/paint.h"

namespace brakmoor {
namespace {

using namespace paint;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kOutline{0, 0, 0, 0.55f};

// Four short bars round a gap and a centre dot, outlined so they read on sky and ground alike.
Bitmap Crosshair() {
  Bitmap b(64, 64);
  const float c = 32, gap = 7, end = 25;
  for (const auto& [width, color] : {std::pair{6.0f, kOutline}, std::pair{2.5f, kWhite}}) {
    const float pad = width > 3 ? 1.5f : 0;
    Line(b, {c, c - gap + pad}, {c, c - end - pad}, width, color);
    Line(b, {c, c + gap - pad}, {c, c + end + pad}, width, color);
    Line(b, {c - gap + pad, c}, {c - end - pad, c}, width, color);
    Line(b, {c + gap - pad, c}, {c + end + pad, c}, width, color);
    Circle(b, c, c, width > 3 ? 3 : 1.6f, color);
  }
  return b;
}

// Four diagonal ticks pointing at the centre; the kill's are longer and heavier.
Bitmap Ticks(float inner, float outer, float width) {
  Bitmap b(64, 64);
  const float c = 32;
  for (const auto& [w, color] : {std::pair{width + 3, kOutline}, std::pair{width, kWhite}})
    for (const Vector2 d : {Vector2{1, 1}, Vector2{-1, 1}, Vector2{1, -1}, Vector2{-1, -1}})
      Line(b, {c + d.x * inner, c + d.y * inner}, {c + d.x * outer, c + d.y * outer}, w, color);
  return b;
}

// A band that is strongest at the screen's edge and fades inward: `top` runs down from the
// top row, otherwise it runs in from the left column; the other sides are these mirrored.
Bitmap Edge(bool vertical, bool flip) {
  const int along = 8, across = 128;
  Bitmap b(vertical ? along : across, vertical ? across : along);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      int d = vertical ? y : x;
      if (flip) d = across - 1 - d;
      const float k = 1 - static_cast<float>(d) / (across - 1);
      std::uint8_t* p = b.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(255 * k * k));
    }
  return b;
}

struct Art {
  std::string_view name;
  std::function<Bitmap()> make;
};

}  // namespace

std::optional<Bitmap> HudArt(std::string_view name) {
  static const std::vector<Art> table = {
      {"crosshair", Crosshair},
      {"hit-tick", [] { return Ticks(9, 20, 3); }},
      {"kill-tick", [] { return Ticks(7, 26, 5); }},
      {"hurt-top", [] { return Edge(true, false); }},
      {"hurt-bottom", [] { return Edge(true, true); }},
      {"hurt-left", [] { return Edge(false, false); }},
      {"hurt-right", [] { return Edge(false, true); }},
  };
  for (const Art& a : table)
    if (a.name == name) return a.make();
  return std::nullopt;
}

}  // namespace brakmoor
