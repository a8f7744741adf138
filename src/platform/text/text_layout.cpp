/*
 * Turns UTF-8 text with optional style tags into glyph rectangles placed in a box. LayOutText has
 * Spans resolve the tags to a style per letter, breaks the letters into lines by their atlas
 * advances, then measures the lines and places their glyphs by the alignment. TextLayoutCache
 * keeps results by text, style and box, rebuilds one when the atlas epoch has changed, and drops
 * those long unused at the end of a frame.
 */
#include "platform/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/text/utf8.h"

namespace brakmoor {
namespace {

// One letter with its markup already applied. When hasColor is false no color tag was open, and
// color is just a white filler.
struct Span {
  char32_t c;
  int size;
  bool bold;
  bool hasColor;
  Color color;
};

std::optional<Color> NamedColor(std::u32string_view name) {
  struct Named {
    const char32_t* name;
    Color color;
  };
  static const Named kNames[] = {{U"white", {1, 1, 1, 1}},      {U"black", {0, 0, 0, 1}},    {U"red", {1, 0, 0, 1}},
                                 {U"green", {0, 0.5f, 0, 1}},    {U"blue", {0, 0, 1, 1}},     {U"yellow", {1, 0.92f, 0.016f, 1}},
                                 {U"orange", {1, 0.65f, 0, 1}},  {U"grey", {0.5f, 0.5f, 0.5f, 1}}, {U"cyan", {0, 1, 1, 1}},
                                 {U"lime", {0, 1, 0, 1}}};
  for (const Named& n : kNames)
    if (name == n.name) return n.color;
  // Seven characters are #rrggbb and nine are #rrggbbaa; without the last pair alpha stays 1. For
  // example #ff8000 gives 255, 128 and 0, so about 1, 0.5 and 0.
  if (name.size() != 7 && name.size() != 9) return std::nullopt;
  if (name[0] != U'#') return std::nullopt;
  float ch[4] = {1, 1, 1, 1};
  for (std::size_t i = 1, k = 0; i + 1 < name.size() + 1 && k < (name.size() - 1) / 2; i += 2, ++k) {
    int v = 0;
    for (std::size_t j = i; j < i + 2; ++j) {
      const char32_t c = name[j];
      const int d = c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0')
                    : c >= U'a' && c <= U'f' ? static_cast<int>(c - U'a' + 10)
                    : c >= U'A' && c <= U'F' ? static_cast<int>(c - U'A' + 10)
                                               : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    ch[k] = static_cast<float>(v) / 255.0f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

// The letters of the text with the style markup gives each; tags that are not understood stay
// as text, as a player typed them.
std::vector<Span> Spans(std::u32string_view s, const TextStyle& style) {
  std::vector<Span> out;
  std::vector<Color> colors;
  std::vector<int> sizes;
  // Bold needs only a depth count, while colors and sizes are stacks so that a closing tag brings
  // back the enclosing value. A closing tag with nothing open is still removed from the text.
  int bold = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (style.richText && s[i] == U'<') {
      const std::size_t close = s.find(U'>', i);
      if (close != std::u32string_view::npos) {
        const std::u32string_view tag = s.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == U"b") ++bold;
        else if (tag == U"/b") bold = std::max(0, bold - 1);
        else if (tag.starts_with(U"color=")) {
          auto c = NamedColor(tag.substr(6));
          if (c) colors.push_back(*c);
          else known = false;
        } else if (tag == U"/color") {
          if (!colors.empty()) colors.pop_back();
        } else if (tag.starts_with(U"size=")) {
          int v = 0;
          // Characters other than digits are skipped and the value is held at 999, so a long
          // number cannot overflow. "12px" gives 12, and an empty value gives 0, which the clamp
          // raises to 4.
          for (char32_t d : tag.substr(5)) v = d >= U'0' && d <= U'9' ? std::min(v * 10 + static_cast<int>(d - U'0'), 999) : v;
          sizes.push_back(std::clamp(v, 4, 256));
        } else if (tag == U"/size") {
          if (!sizes.empty()) sizes.pop_back();
        } else {
          known = false;
        }
        if (known) {
          i = close;
          continue;
        }
      }
    }
    // For an unknown tag only its '<' is added here and the scan goes on with the next character,
    // so a real tag further inside still counts: in "a < b <b>c" the c is bold.
    out.push_back({s[i], sizes.empty() ? style.pixelSize : sizes.back(), style.bold || bold > 0, !colors.empty(),
                   colors.empty() ? Color::white() : colors.back()});
  }
  return out;
}

}  // namespace

TextLayout LayOutText(GlyphAtlas& atlas, std::string_view text, const TextStyle& style, Vector2 box) {
  TextLayout layout;
  const std::vector<Span> spans = Spans(DecodeUtf8(text), style);
  struct Line {
    std::size_t from, to;  // spans
    float width = 0;
    int ascent = 0, skip = 0;
  };
  std::vector<Line> lines;
  const float maxWidth = style.wrap && box.x > 0 ? box.x : INFINITY;
  auto advanceOf = [&](const Span& s) { return static_cast<float>(atlas.Get(s.c, s.size, s.bold).advance); };

  // Break into lines: at newlines, and before the word (or the letter) that would not fit.
  std::size_t start = 0;
  // The test is <= so that empty text still makes one line, and text ending in a newline gets an
  // empty last line.
  while (start <= spans.size()) {
    Line line{start, start};
    float width = 0;
    std::size_t lastSpace = std::string::npos;
    float widthAtSpace = 0;
    std::size_t i = start;
    for (; i < spans.size() && spans[i].c != U'\n'; ++i) {
      const float a = advanceOf(spans[i]);
      // The i > start test puts at least one letter on each such line, or a box narrower than a
      // letter would never advance. With advances of 10 and a width of 35, "ab cd" reaches 40 at
      // the c, goes back to the space and ends the line at width 20.
      if (width + a > maxWidth && i > start && spans[i].c != U' ') {
        if (lastSpace != std::string::npos) {
          i = lastSpace;  // break at the last space; it is not drawn
          width = widthAtSpace;
        }
        break;
      }
      if (spans[i].c == U' ') {
        lastSpace = i;
        widthAtSpace = width;
      }
      width += a;
    }
    line.to = i;
    line.width = width;
    lines.push_back(line);
    if (i >= spans.size()) break;
    start = i + 1;  // past the newline or the space broken at; a letter break starts at i
    if (spans[i].c != U'\n' && spans[i].c != U' ') start = i;
  }

  float y = 0;
  for (Line& l : lines) {
    // Starting from the base style gives an empty line its normal height; larger letters can only
    // raise it.
    l.ascent = atlas.ascent(style.pixelSize, style.bold);
    l.skip = atlas.lineSkip(style.pixelSize, style.bold);
    for (std::size_t i = l.from; i < l.to; ++i) {
      l.ascent = std::max(l.ascent, atlas.ascent(spans[i].size, spans[i].bold));
      l.skip = std::max(l.skip, atlas.lineSkip(spans[i].size, spans[i].bold));
    }
    // Trailing spaces take no room in the alignment.
    std::size_t to = l.to;
    while (to > l.from && spans[to - 1].c == U' ') l.width -= advanceOf(spans[--to]);
    layout.width = std::max(layout.width, l.width);
    y += static_cast<float>(l.skip);
  }
  layout.height = y;
  layout.lines = static_cast<int>(lines.size());

  // The alignment value counts across a row of three and then down, so 5 means column 2 and row 1:
  // right and middle.
  const int column = static_cast<int>(style.alignment) % 3, row = static_cast<int>(style.alignment) / 3;
  // With a box 100 high and text 40 high the top is 0, 30 or 60. Text taller than the box gets a
  // negative top unless it is aligned to the top.
  float top = row == 0 ? 0 : row == 1 ? (box.y - layout.height) / 2 : box.y - layout.height;
  for (const Line& l : lines) {
    float x = column == 0 ? 0 : column == 1 ? (box.x - l.width) / 2 : box.x - l.width;
    x = std::round(x);
    const float baseline = std::round(top) + static_cast<float>(l.ascent);
    for (std::size_t i = l.from; i < l.to; ++i) {
      const Span& s = spans[i];
      const Glyph& g = atlas.Get(s.c, s.size, s.bold);
      // A space has no bitmap and adds no rectangle, but the pen still moves on by its advance.
      if (g.width > 0) {
        // The glyph's top was measured from its own line's top: place it against the baseline.
        const float glyphTop = baseline - static_cast<float>(atlas.ascent(s.size, s.bold)) + static_cast<float>(g.top);
        layout.glyphs.push_back({x + static_cast<float>(g.left), glyphTop, static_cast<float>(g.width),
                                 static_cast<float>(g.height), g.x, g.y, s.hasColor, s.color});
      }
      x += static_cast<float>(g.advance);
    }
    top += static_cast<float>(l.skip);
  }
  layout.epoch = atlas.epoch();
  return layout;
}

const TextLayout& TextLayoutCache::Get(std::string_view text, const TextStyle& style, Vector2 box) {
  std::string key;
  key.reserve(text.size() + 32);
  // The numbers fill a fixed length ahead of the text, so two different requests cannot run
  // together into one key. The box is rounded: widths 99.6 and 100.4 share the layout made for
  // whichever came first.
  const int numbers[] = {style.pixelSize, style.bold, style.richText, static_cast<int>(style.alignment), style.wrap,
                         static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y))};
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  key.append(text);
  Entry& e = entries_[key];
  if (e.used == 0 || e.layout.epoch != atlas_->epoch()) {
    e.layout = LayOutText(*atlas_, text, style, box);
    ++made_;
  }
  // Adding 1 keeps a filled entry apart from a new one, whose used is 0, even in frame 0.
  e.used = frame_ + 1;
  return e.layout;
}

void TextLayoutCache::EndFrame(int frames) {
  ++frame_;
  if (frame_ % 60 != 0) return;
  // Runs on every sixtieth call. With frames at 120, an entry with used 59 goes when frame_ is
  // 180, while one with used 60 stays until the next sweep. A reference from Get must not be kept
  // past this point.
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.used + static_cast<std::uint64_t>(frames) < frame_; });
}

}  // namespace brakmoor
