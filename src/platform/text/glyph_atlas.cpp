/*
 * Draws a glyph with SDL_ttf on first use, crops it to its inked pixels and copies their alpha
 * into a shared image packed in shelves. Get looks in the map first; on a miss Rasterise asks
 * Place for room, and a refusal makes Get empty the atlas and draw the glyph again. The version
 * and epoch counters tell users when to upload pixels or rebuild layouts.
 */
#include "platform/text/glyph_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/text/utf8.h"

namespace brakmoor {
namespace {
constexpr int kPad = 1;  // empty pixels around each glyph, so filtering never bleeds
// Bits 0 to 31 hold the character, 32 to 47 the size and 48 the weight. Get clamps sizes to 256
// first, so the fields cannot overlap.
std::uint64_t Key(char32_t c, int size, bool bold) {
  return static_cast<std::uint64_t>(c) | static_cast<std::uint64_t>(size) << 32 | static_cast<std::uint64_t>(bold) << 48;
}
}  // namespace

GlyphAtlas::GlyphAtlas(Fonts& fonts) : fonts_(&fonts), pixels_(static_cast<std::size_t>(kWidth) * kStartHeight, 0) {}

int GlyphAtlas::ascent(int pixelSize, bool bold) {
  TTF_Font* f = fonts_->At(pixelSize, bold);
  return f ? TTF_FontAscent(f) : pixelSize;
}

int GlyphAtlas::lineSkip(int pixelSize, bool bold) {
  TTF_Font* f = fonts_->At(pixelSize, bold);
  return f ? TTF_FontLineSkip(f) : pixelSize;
}

// Takes the next cell on the current shelf, or starts a new shelf below its tallest cell. In an
// empty atlas a 10 by 12 glyph takes a 12 by 14 cell, lands at (1, 1) and moves shelfX_ to 12.
bool GlyphAtlas::Place(int w, int h, int* x, int* y) {
  if (w + 2 * kPad > kWidth) return false;
  if (shelfX_ + w + 2 * kPad > kWidth) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  while (shelfY_ + h + 2 * kPad > height_) {
    if (height_ * 2 > kMaxHeight) return false;
    height_ *= 2;
    // The width is fixed, so growing only appends rows and glyphs already placed keep their
    // coordinates.
    pixels_.resize(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height_), 0);
  }
  *x = shelfX_ + kPad;
  *y = shelfY_ + kPad;
  shelfX_ += w + 2 * kPad;
  shelfHeight_ = std::max(shelfHeight_, h + 2 * kPad);
  return true;
}

Glyph GlyphAtlas::Rasterise(char32_t c, int size, bool bold, bool* full) {
  Glyph g;
  *full = false;
  TTF_Font* font = fonts_->At(size, bold);
  if (!font) return g;
  if (!TTF_GlyphIsProvided32(font, c)) c = kReplacementCharacter;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance);
  g.advance = advance;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
  if (!s) return g;  // a space: nothing to draw
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return g;
  // The surface spans the font's line: crop it to the pixels that are drawn.
  int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
  const auto* px = static_cast<const std::uint8_t*>(rgba->pixels);
  auto alpha = [&](int x, int y) { return px[y * rgba->pitch + x * 4 + 3]; };
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 0; x < rgba->w; ++x)
      if (alpha(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // If no pixel was drawn, x1 is still -1: no room is taken and the glyph keeps only its advance.
  if (x1 >= x0 && !Place(x1 - x0 + 1, y1 - y0 + 1, &g.x, &g.y)) {
    *full = true;
  } else if (x1 >= x0) {
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    g.left = x0 + std::min(minx, 0);
    g.top = y0;  // from the line's top; the layout turns it into a place against the baseline
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        pixels_[static_cast<std::size_t>(g.y + y) * kWidth + static_cast<std::size_t>(g.x + x)] = alpha(x0 + x, y0 + y);
    ++version_;
  }
  SDL_FreeSurface(rgba);
  return g;
}

const Glyph& GlyphAtlas::Get(char32_t c, int size, bool bold) {
  size = std::clamp(size, 4, 256);
  const std::uint64_t key = Key(c, size, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  bool full = false;
  Glyph g = Rasterise(c, size, bold, &full);
  if (full) {
    // Full: start again with nothing in it.
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++epoch_;
    ++version_;
    g = Rasterise(c, size, bold, &full);
  }
  // Adding to an unordered_map moves no element, so the reference outlives later additions but not
  // a restart, which clears the map.
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace brakmoor
