#pragma once
// An RGBA image in memory, 8 bits a channel, rows from the top, not premultiplied.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace brakmoor {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* at(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4; }
  const std::uint8_t* at(int x, int y) const { return const_cast<Bitmap*>(this)->at(x, y); }
  // Lays `c` over the pixel with `coverage` (0..1), as paint over what is there.
  void Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    std::uint8_t* p = at(x, y);
    const float under = p[3] / 255.0f, out = a + under * (1 - a);
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
      const float d = p[i] / 255.0f;
      const float v = out > 0 ? (src[i] * a + d * under * (1 - a)) / out : 0;
      p[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    }
    p[3] = static_cast<std::uint8_t>(out * 255 + 0.5f);
  }
};

}  // namespace brakmoor
