#pragma once
// Rasterised glyphs packed in one coverage image (one byte a pixel) that a renderer keeps as
// a texture. Glyphs are added on first use, in shelves; a full atlas doubles its height (up
// to kMaxHeight; past that it starts again empty and every layout made from it is stale).
// `version` changes whenever pixels change, so a renderer knows to upload them again.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text/fonts.h"

namespace brakmoor {

struct Glyph {
  int x = 0, y = 0, width = 0, height = 0;  // in the atlas, pixels from its top left
  int left = 0, top = 0;                   // from the pen on the baseline to the bitmap's top left
  int advance = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kStartHeight = 256;
  static constexpr int kMaxHeight = 4096;

  explicit GlyphAtlas(Fonts& fonts);

  // The glyph of `c` at a pixel size; a letter the font lacks is drawn as U+FFFD.
  const Glyph& Get(char32_t c, int pixelSize, bool bold);
  int ascent(int pixelSize, bool bold);
  int lineSkip(int pixelSize, bool bold);

  int width() const { return kWidth; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::uint64_t version() const { return version_; }
  // Changes when the atlas started again: layouts made before refer to glyphs no longer there.
  std::uint64_t epoch() const { return epoch_; }
  Fonts& fonts() { return *fonts_; }

 private:
  bool Place(int w, int h, int* x, int* y);
  Glyph Rasterise(char32_t c, int pixelSize, bool bold, bool* full);

  Fonts* fonts_;
  int height_ = kStartHeight;
  std::vector<std::uint8_t> pixels_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::uint64_t version_ = 1, epoch_ = 1;
};

}  // namespace brakmoor
