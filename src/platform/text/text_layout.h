#pragma once
// Text laid out in a box: lines broken at newlines and, when the widget wraps, between words
// (a word longer than the box between letters), placed by the widget's alignment, each glyph
// a rectangle of the atlas. Rich text markup sets colours, bold and sizes for spans. Layouts
// are cached by their text and style, so a frame that draws the same labels lays out nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

struct TextStyle {
  int pixelSize = 28;
  bool bold = false;
  bool richText = false;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
};

struct PlacedGlyph {
  float x = 0, y = 0, width = 0, height = 0;  // in the box: pixels from its top left, y down
  int atlasX = 0, atlasY = 0;                 // the glyph's pixels in the atlas
  bool hasColor = false;                      // markup gave it a colour
  Color color = Color::white();
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  float width = 0, height = 0;  // of the text itself
  int lines = 0;
  std::uint64_t epoch = 0;      // the atlas epoch the glyphs refer to
};

TextLayout LayOutText(GlyphAtlas& atlas, std::string_view text, const TextStyle& style, Vector2 box);

class TextLayoutCache {
 public:
  explicit TextLayoutCache(GlyphAtlas& atlas) : atlas_(&atlas) {}
  const TextLayout& Get(std::string_view text, const TextStyle& style, Vector2 box);
  // Forgets layouts not used in the last `frames` calls of EndFrame.
  void EndFrame(int frames = 120);
  std::size_t size() const { return entries_.size(); }
  std::uint64_t layoutsMade() const { return made_; }
  GlyphAtlas& atlas() { return *atlas_; }

 private:
  struct Entry {
    TextLayout layout;
    std::uint64_t used = 0;
  };
  GlyphAtlas* atlas_;
  std::unordered_map<std::string, Entry> entries_;
  std::uint64_t frame_ = 0, made_ = 0;
};

}  // namespace brakmoor
