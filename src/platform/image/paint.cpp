/*
 * Draws smooth-edged shapes into a Bitmap. Each shape hands Fill a bounding box and a test for
 * whether a point is inside; Fill samples every pixel of the box and blends the colour by the
 * share of points that pass. Circle goes through Ring and Line through Polygon.
 */
#include "platform/image/paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace brakmoor::paint {
namespace {

constexpr int kSub = 4;

// Fills the pixels of the box [x0, x1) x [y0, y1) by how many of their sample points `inside` holds.
void Fill(Bitmap& b, float x0, float y0, float x1, float y1, Color c, const std::function<bool(float, float)>& inside) {
  // Rounding outward takes in partly covered edge pixels; clamping to the bitmap leaves nothing to
  // loop over for a box wholly outside.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  const int ix1 = std::min(b.width, static_cast<int>(std::ceil(x1))), iy1 = std::min(b.height, static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      int n = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx)
          n += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub,
                      static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub);
      // One blend per pixel keeps a translucent colour from building up. A Rect edge at x = 2.5
      // covers 8 of the 16 points in pixel 2, so coverage is 0.5.
      if (n) b.Blend(x, y, c, static_cast<float>(n) / (kSub * kSub));
    }
}

}  // namespace

void Rect(Bitmap& b, float x0, float y0, float x1, float y1, Color c) {
  Fill(b, x0, y0, x1, y1, c, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void RoundRect(Bitmap& b, float x0, float y0, float x1, float y1, float r, Color c) {
  // Caps the radius at half the shorter side: a 10 by 4 box asked for 8 gets 2.
  r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
  Fill(b, x0, y0, x1, y1, c, [&](float x, float y) {
    // The distances are zero except near the edges, so only corners are cut. With r = 3 and a
    // corner at 0,0, point (1, 1) gives 4 + 4 <= 9 and is inside; (0.5, 0.5) gives 12.5 and is
    // not.
    const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)}), dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
    return x >= x0 && x < x1 && y >= y0 && y < y1 && dx * dx + dy * dy <= r * r;
  });
}

void Circle(Bitmap& b, float cx, float cy, float r, Color c) { Ring(b, cx, cy, 0, r, c); }

void Ring(Bitmap& b, float cx, float cy, float inner, float outer, Color c, float a0, float a1) {
  Fill(b, cx - outer, cy - outer, cx + outer, cy + outer, c, [&](float x, float y) {
    const float dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
    if (d2 > outer * outer || d2 < inner * inner) return false;
    if (a1 - a0 >= 360) return true;
    // The angle past a0, so an arc may run over the top (270 to 450: the upper half).
    const float a = std::atan2(dx, -dy) * 180 / std::numbers::pi_v<float>;
    // Brings the difference into 0 to 360: for a = 45 and a0 = 270, -225 becomes 135, within a 180
    // degree arc.
    const float past = std::fmod(std::fmod(a - a0, 360.0f) + 360.0f, 360.0f);
    return past <= a1 - a0;
  });
}

void Polygon(Bitmap& b, const std::vector<Vector2>& p, Color c) {
  if (p.size() < 3) return;
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vector2& v : p) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  Fill(b, x0, y0, x1, y1, c, [&](float x, float y) {
    bool in = false;
    // Each edge crossed to the right of the point flips `in`. A horizontal edge fails the first
    // test, so the division never meets a zero height.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
  });
}

void Line(Bitmap& b, Vector2 a, Vector2 z, float w, Color c) {
  const Vector2 d = z - a;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len <= 0) return;
  // Half the width, at right angles to the line; the ends are cut flat at `a` and `z`.
  const Vector2 n{-d.y / len * w / 2, d.x / len * w / 2};
  Polygon(b, {a + n, z + n, z - n, a - n}, c);
}

}  // namespace brakmoor::paint
