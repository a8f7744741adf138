#pragma once
// Draws the interface: after the scene, every active canvas of the world, lowest sorting order
// first, its objects depth first in child order (later ones over earlier ones), as quads of
// the frame's overlay in drawable pixels. Images by their sprite (an image made once by the
// sprite maker, or a view's target image such as the minimap's), colour, fill amount and centre
// fill (without it only the border shows: how a tab that is not chosen looks);
// labels as glyphs of the atlas, laid out once and kept; the looks of buttons (pressed,
// disabled), toggles, sliders, dropdowns, input fields (with a caret while one is typed
// into) and joysticks (the base and the knob where the finger holds it).
//
// A sprite name without an image is one error line and the placeholder image.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/image/bitmap.h"
#include "platform/render/frame.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_layout.h"

namespace brakmoor {

class Device;
class Label;
class SceneObject;
class Rendering;
struct ScreenRect;

class InterfaceWriter {
 public:
  using SpriteMaker = std::function<std::optional<Bitmap>(std::string_view)>;

  InterfaceWriter(std::unique_ptr<Fonts> fonts, SpriteMaker sprites);
  InterfaceWriter(const InterfaceWriter&) = delete;
  InterfaceWriter& operator=(const InterfaceWriter&) = delete;

  // Adds the writer to the device's drawing (it must outlive the device's Rendering).
  void Install(Device& device);
  void Write(Device& device, Frame& frame);

  // How a label's text is laid out on a canvas of this pixel scale.
  static TextStyle StyleOf(const Label& label, float scale);

  TextLayoutCache& layouts() { return layouts_; }
  GlyphAtlas& atlas() { return atlas_; }

 private:
  struct Sprite {
    ImageId id = 0;
    int width = 0, height = 0;
  };
  struct Context;
  void Visit(Context& c, SceneObject& o);
  void KeyHint(Context& c, const std::string& key, const ScreenRect& r);
  void Quad(Context& c, float x0, float y0, float x1, float y1, Color color, ImageId image = 0, float u1 = 1, float v1 = 1);
  // An image without its centre: its border only, four strips cut from the image's edges.
  void Border(Context& c, float x0, float y0, float x1, float y1, Color color, ImageId image);
  void Text(Context& c, const std::string& text, const TextStyle& style, float x0, float y0, float x1, float y1, Color color);
  ImageId SpriteImage(Context& c, const std::string& name);
  void UploadAtlas(Rendering& r);

  std::unique_ptr<Fonts> fonts_;
  GlyphAtlas atlas_;
  TextLayoutCache layouts_;
  SpriteMaker maker_;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_map<std::string, ImageId> viewImages_;  // what a view rendering into that name would be
  ImageId atlasImage_ = 0;
  std::uint64_t atlasVersion_ = 0;
  int atlasHeight_ = 0;
};

}  // namespace brakmoor
