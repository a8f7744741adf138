/*
 * Turns the world's enabled canvases into overlay quads, anew each frame. Write sorts the canvases
 * and Visit walks each one's objects, appending quads through Quad, Border and Text; the order of
 * appending is the order of drawing. A Context carries the canvas's scale and the current clip
 * window down the walk. Sprite images, view image ids, the glyph atlas and text layouts are kept
 * between frames. The atlas is uploaded after all canvases are visited, because laying out their
 * text can add glyphs.
 */
#include "platform/ui/interface_writer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/render/rendering.h"
#include "platform/ui/control_looks.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer.h"
#include "platform/ui/scrolling_list.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

namespace {
constexpr const char* kPlaceholder = "placeholder";
constexpr const char* kAtlasName = "interface glyph atlas";

// Leaves alpha alone, so a shaded button gets darker without becoming more transparent.
Color Times(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The component T of a control; none on an object that takes no pointer, as every control
// does (most of an interface is images and labels: they are not searched for each kind).
template <class T>
T* ControlPart(const SceneObject& o, bool control) {
  static_assert(std::is_base_of_v<PointerHandler, T>, "a control takes the pointer");
  return control ? o.FindComponent<T>() : nullptr;
}
}  // namespace

// Made afresh for each canvas. The clip is an index into the frame's overlay clips, not a pointer,
// because that vector grows during the walk; Visit changes it for a list's children and puts it
// back.
struct InterfaceWriter::Context {
  Device& device;
  Frame& frame;
  Rendering& rendering;
  Input& input;
  float scale = 1;
  int clip = -1;  // the scrolling list's window the quads are cut to, if any
  const ControlLooks* looks = nullptr;
};

// The atlas is built from *fonts_ and the layouts from the atlas, so the members must stay
// declared in that order in the class.
InterfaceWriter::InterfaceWriter(std::unique_ptr<Fonts> fonts, SpriteMaker sprites)
    : fonts_(std::move(fonts)), atlas_(*fonts_), layouts_(atlas_), maker_(std::move(sprites)) {}

TextStyle InterfaceWriter::StyleOf(const Label& label, float scale) {
  TextStyle style;
  // Rounded to whole pixels and at least 4: size 28 at scale 0.5 gives 14, while at scale 0.1 it
  // would be 3 and is raised to 4.
  style.pixelSize = std::max(4, static_cast<int>(std::lround(label.fontSize * scale)));
  style.bold = label.bold;
  style.richText = label.richText;
  style.alignment = label.alignment;
  style.wrap = label.wrap;
  return style;
}

void InterfaceWriter::Install(Device& device) {
  device.Subsystem<Rendering>().AddWriter(Rendering::kOverlayOrder, [this](Device& d, Frame& f) { Write(d, f); });
}

void InterfaceWriter::Quad(Context& c, float x0, float y0, float x1, float y1, Color color, ImageId image, float u1, float v1) {
  // Drops what would not show, such as an image with fill amount 0, whose right edge falls on its
  // left.
  if (color.a <= 0 || x1 <= x0 || y1 <= y0) return;
  OverlayQuad q;
  q.x0 = x0, q.y0 = y0, q.x1 = x1, q.y1 = y1;
  q.u1 = u1, q.v1 = v1;
  q.color = color;
  q.image = image;
  q.clip = c.clip;
  c.frame.overlay.quads.push_back(q);
}

void InterfaceWriter::Border(Context& c, float x0, float y0, float x1, float y1, Color color, ImageId image) {
  if (color.a <= 0 || x1 <= x0 || y1 <= y0) return;
  // Four interface units thick, at least 2 pixels, but never over half a side, so opposite strips
  // cannot overlap. At scale 1 a 100 by 40 rectangle gets 4, and one only 6 high gets 3.
  const float t = std::min({std::max(2.0f, 4 * c.scale), (x1 - x0) / 2, (y1 - y0) / 2});
  // The same thickness as a share of the image, so each strip shows the part it would show if the
  // whole image were stretched over the rectangle: 4 of 100 by 40 is 0.04 across and 0.1 down.
  const float tu = t / (x1 - x0), tv = t / (y1 - y0);
  auto strip = [&](float ax, float ay, float bx, float by, float u0, float v0, float u1, float v1) {
    if (bx <= ax || by <= ay) return;
    OverlayQuad q;
    q.x0 = ax, q.y0 = ay, q.x1 = bx, q.y1 = by;
    q.u0 = u0, q.v0 = v0, q.u1 = u1, q.v1 = v1;  // v = 0 is the image's top, the strip at y1
    q.color = color;
    q.image = image;
    q.clip = c.clip;
    c.frame.overlay.quads.push_back(q);
  };
  strip(x0, y1 - t, x1, y1, 0, 0, 1, tv);                        // top
  strip(x0, y0, x1, y0 + t, 0, 1 - tv, 1, 1);                    // bottom
  // The side strips stop short of the top and bottom ones. Otherwise the corners would be drawn
  // twice and stand out in a translucent colour.
  strip(x0, y0 + t, x0 + t, y1 - t, 0, tv, tu, 1 - tv);          // left
  strip(x1 - t, y0 + t, x1, y1 - t, 1 - tu, tv, 1, 1 - tv);      // right
}

ImageId InterfaceWriter::SpriteImage(Context& c, const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second.id;
  std::optional<Bitmap> art = maker_ ? maker_(name) : std::nullopt;
  if (!art) {
    c.device.log().Error("No image for the sprite " + name);
    if (name != kPlaceholder) {
      const ImageId id = SpriteImage(c, kPlaceholder);
      // Keeping the placeholder under the missing name ends the search for it: later frames find
      // it in the map, so the error is logged once per name.
      sprites_[name] = sprites_[kPlaceholder];
      return id;
    }
    // The placeholder itself has no image, so a small opaque white one stands in. This branch also
    // ends the recursion above.
    art = Bitmap(2, 2);
    std::fill(art->rgba.begin(), art->rgba.end(), std::uint8_t{255});
  }
  Sprite s{c.rendering.NewImage(), art->width, art->height};
  ImageUpload up;
  up.id = s.id;
  up.format = PixelFormat::Rgba8;
  up.width = up.w = art->width;
  up.height = up.h = art->height;
  up.pixels = std::move(art->rgba);
  c.rendering.Upload(std::move(up));
  // Kept for the writer's lifetime, so a name is made and uploaded only once, on its first use.
  sprites_[name] = s;
  return s.id;
}

void InterfaceWriter::UploadAtlas(Rendering& r) {
  if (!atlasImage_) atlasImage_ = r.ImageNamed(kAtlasName);
  // The version changes with the atlas's content; a frame that brought no new glyphs uploads
  // nothing.
  if (atlas_.version() == atlasVersion_) return;
  ImageUpload up;
  up.id = atlasImage_;
  up.format = PixelFormat::Alpha8;
  up.width = up.w = atlas_.width();
  up.height = up.h = atlas_.height();
  up.pixels = atlas_.pixels();
  r.Upload(std::move(up));
  atlasVersion_ = atlas_.version();
  atlasHeight_ = atlas_.height();
}

void InterfaceWriter::Text(Context& c, const std::string& text, const TextStyle& style, float x0, float y0, float x1, float y1,
                           Color color) {
  if (text.empty() || color.a <= 0) return;
  const TextLayout& l = layouts_.Get(text, style, {x1 - x0, y1 - y0});
  // Read after the layout is fetched, so the texture coordinates fit the atlas as that call left
  // it.
  const float aw = static_cast<float>(atlas_.width()), ah = static_cast<float>(atlas_.height());
  for (const PlacedGlyph& g : l.glyphs) {
    OverlayQuad q;
    // The layout's y runs down from the box's top; the overlay's up from the screen's bottom.
    // Glyphs sit on whole pixels, so the atlas's pixels land on the screen's: crisp letters.
    q.x0 = std::round(x0 + g.x), q.x1 = q.x0 + g.width;
    // With the box's top at 100, a glyph at y 10 and 12 high spans 78 to 90. Only one edge is
    // rounded and the other follows from the glyph's size, so rounding cannot stretch it.
    q.y1 = std::round(y1 - g.y), q.y0 = q.y1 - g.height;
    q.u0 = static_cast<float>(g.atlasX) / aw, q.u1 = (static_cast<float>(g.atlasX) + g.width) / aw;
    q.v0 = static_cast<float>(g.atlasY) / ah, q.v1 = (static_cast<float>(g.atlasY) + g.height) / ah;
    // A colour from markup replaces the label's, but its alpha is still multiplied by the label's,
    // so coloured words fade along with a disabled button.
    q.color = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * color.a} : color;
    q.image = atlasImage_;
    q.clip = c.clip;
    if (c.clip >= 0) {  // a line of a label that a list's window cuts in two may lie wholly outside it
      const OverlayClip& w = c.frame.overlay.clips[static_cast<std::size_t>(c.clip)];
      if (q.x1 <= w.x0 || q.x0 >= w.x1 || q.y1 <= w.y0 || q.y0 >= w.y1) continue;
    }
    c.frame.overlay.quads.push_back(q);
  }
}

// The key that works a button, in a dark tab over its top left corner.
void InterfaceWriter::KeyHint(Context& c, const std::string& key, const ScreenRect& r) {
  const float k = c.scale;
  TextStyle style;
  style.pixelSize = std::max(4, static_cast<int>(std::lround(22 * k)));
  style.bold = true;
  style.wrap = false;
  // Wide enough for the text plus 14 units, but at least 34: at scale 1 a text 12 wide gets a tab
  // of 34, one 50 wide gets 64.
  const float w = std::max(34 * k, layouts_.Get(key, style, {400 * k, 40 * k}).width + 14 * k), h = 30 * k;
  const float x0 = r.xMin - 6 * k, y1 = r.yMax + 6 * k;
  Quad(c, x0, y1 - h, x0 + w, y1, {0.05f, 0.05f, 0.05f, 0.85f});
  Text(c, key, style, x0, y1 - h, x0 + w, y1, {1, 0.85f, 0.3f, 1});
}

void InterfaceWriter::Visit(Context& c, SceneObject& o) {
  if (!o.activeInScene() || o.destroying()) return;
  if (c.looks && c.looks->Hidden(o)) return;  // a touch control while keys play
  ScreenRect r;
  // An object without a screen rectangle is skipped together with everything under it.
  if (!ScreenRectOf(o, &r)) return;
  const float k = c.scale;  // interface units to the drawable's pixels
  r = {r.xMin * k, r.yMin * k, r.xMax * k, r.yMax * k};
  if (c.clip >= 0) {
    // A row scrolled out of its list's window is not drawn at all.
    const OverlayClip& w = c.frame.overlay.clips[static_cast<std::size_t>(c.clip)];
    // Leaves out the children too, even one that would reach back into the window. Merely touching
    // the window's edge counts as outside.
    if (r.xMax <= w.x0 || r.xMin >= w.x1 || r.yMax <= w.y0 || r.yMin >= w.y1) return;
  }
  const bool control = o.FindComponent<PointerHandler>() != nullptr;
  const Button* button = ControlPart<Button>(o, control);
  // A button's looks: darker while held, faded while it cannot be pressed.
  float shade = 1, fade = 1;
  // Not accepting input takes precedence over being held. A button whose component is disabled
  // keeps its plain look.
  if (button && button->enabled()) {
    if (!button->acceptsInput) shade = 0.55f, fade = 0.7f;
    else if (c.input.IsHeld(*button)) shade = 0.7f;
  }
  for (Graphic* g : o.FindComponents<Graphic>()) {
    if (!g->enabled()) continue;
    Color color = Times(g->color, shade);
    color.a *= fade;
    if (auto* image = dynamic_cast<Image*>(g)) {
      ImageId id = 0;
      if (!image->sprite.empty()) {
        // A view's target (the minimap) or a sprite.
        auto [named, added] = viewImages_.try_emplace(image->sprite, 0);
        if (added) named->second = c.rendering.ImageNamed(image->sprite);
        const ImageId view = named->second;
        const auto target = std::find_if(c.frame.targets.begin(), c.frame.targets.end(),
                                         [&](const TargetImage& t) { return t.id == view; });
        // (The renderer knows how it stores a view's picture: v = 0 is its top row here too.)
        id = target != c.frame.targets.end() ? target->id : SpriteImage(c, image->sprite);
      }
      // A filled image is cut, not squeezed: at 0.25 a 200 wide image covers 50 pixels and shows
      // the left quarter of its picture. A border-only image is instead drawn whole around the
      // narrower rectangle.
      const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      if (image->fillCenter)
        Quad(c, r.xMin, r.yMin, r.xMin + r.width() * fill, r.yMax, color, id, fill, 1);
      else
        Border(c, r.xMin, r.yMin, r.xMin + r.width() * fill, r.yMax, color, id);
    } else if (auto* label = dynamic_cast<Label*>(g)) {
      Text(c, label->text, StyleOf(*label, c.scale), r.xMin, r.yMin, r.xMax, r.yMax, color);
    }
  }
  // Comes after the object's own graphics but before its children, which can cover it.
  if (const std::string* hint = c.looks ? c.looks->KeyHint(o) : nullptr) KeyHint(c, *hint, r);
  if (auto* slider = ControlPart<Slider>(o, control)) {
    // The bar is at most 14 units high, centred in the rectangle. From 100 to 300 with a value of
    // 0.25, the filled part ends at 150, where the knob is centred.
    const float t = slider->normalizedValue(), mid = (r.yMin + r.yMax) / 2, h = std::min(r.height(), 14 * k);
    Quad(c, r.xMin, mid - h / 2, r.xMax, mid + h / 2, {0, 0, 0, 0.45f});
    Quad(c, r.xMin, mid - h / 2, r.xMin + r.width() * t, mid + h / 2, {0.95f, 0.7f, 0.2f, 1});
    const float x = r.xMin + r.width() * t, knob = std::max(h * 1.6f, 10 * k);
    // Without input there is no knob, and the slider reads as a plain progress bar.
    if (slider->acceptsInput) Quad(c, x - knob / 2, mid - knob / 2, x + knob / 2, mid + knob / 2, {1, 1, 1, 1}, SpriteImage(c, "online"));
  }
  if (auto* toggle = ControlPart<Toggle>(o, control)) {
    // The box takes 70 percent of the height, up to 40 units: at scale 1 a height of 50 gives 35,
    // and 100 gives 40. The mark fills the middle 60 percent of it.
    const float s = std::min(r.height() * 0.7f, 40 * k), x = r.xMin + 8 * k, y = (r.yMin + r.yMax) / 2 - s / 2;
    Quad(c, x, y, x + s, y + s, {1, 1, 1, 0.9f});
    if (toggle->isOn()) Quad(c, x + s * 0.2f, y + s * 0.2f, x + s * 0.8f, y + s * 0.8f, {0.15f, 0.55f, 0.15f, 1});
  }
  if (auto* dropdown = ControlPart<Dropdown>(o, control)) {
    TextStyle style;
    style.pixelSize = std::max(4, static_cast<int>(std::lround(26 * k)));
    style.alignment = TextAlign::MiddleLeft;
    // The caption stops 40 units before the right edge to leave room for the arrow.
    Text(c, dropdown->captionText(), style, r.xMin + 12 * k, r.yMin, r.xMax - 40 * k, r.yMax, Color::white());
    style.alignment = TextAlign::MiddleRight;
    Text(c, "\u25BC", style, r.xMax - 40 * k, r.yMin, r.xMax - 10 * k, r.yMax, Color::white());
  }
  if (auto* field = ControlPart<InputField>(o, control)) {
    TextStyle style;
    style.pixelSize = std::max(4, static_cast<int>(std::lround(26 * k)));
    style.alignment = TextAlign::MiddleLeft;
    style.wrap = false;
    Text(c, field->text(), style, r.xMin + 12 * k, r.yMin, r.xMax - 12 * k, r.yMax, Color::white());
    // The caret after the text, blinking, while the keyboard types into this field.
    const TextEntry* entry = c.device.FindSubsystem<TextEntry>();
    // Shown for the first 0.6 of every second.
    if (entry && entry->focused() == field && std::fmod(c.device.time().unscaledTime, 1.0) < 0.6) {
      // Measures with the same style and box as the Text call above, so the caret stands 2 units
      // after the text as it was drawn.
      const float x = r.xMin + 12 * k + layouts_.Get(field->text(), style, {r.width() - 24 * k, r.height()}).width + 2 * k;
      const float h = static_cast<float>(style.pixelSize);
      Quad(c, x, (r.yMin + r.yMax - h) / 2, x + 2 * k, (r.yMin + r.yMax + h) / 2, Color::white());
    }
  }
  if (auto* stick = ControlPart<Joystick>(o, control); stick && stick->enabled()) {
    const float radius = std::min(r.width(), r.height()) / 2;
    // r is already in drawable pixels, while the stick's base is still in interface units and
    // needs the scale. A stick that is not held is drawn at the middle of its rectangle.
    const Vector2 base = stick->held() ? stick->baseCenter() * k : r.center();
    // Uses the same lower bound on handleRange as Input::HoldJoystick, so the drawn travel matches
    // the one scripts steer by.
    const Vector2 knob = base + stick->Direction() * (radius * std::max(stick->handleRange, 0.01f));
    const ImageId dot = SpriteImage(c, "online");
    Quad(c, base.x - radius, base.y - radius, base.x + radius, base.y + radius, {1, 1, 1, 0.25f}, dot);
    const float kr = radius * 0.45f;
    Quad(c, knob.x - kr, knob.y - kr, knob.x + kr, knob.y + kr, {1, 1, 1, 0.7f}, dot);
  }
  // A scrolling list's rows are cut to its window (and to the window of a list around it).
  const int outer = c.clip;
  if (ControlPart<ScrollingList>(o, control)) {
    OverlayClip w{r.xMin, r.yMin, r.xMax, r.yMax};
    if (outer >= 0) {
      const OverlayClip& o2 = c.frame.overlay.clips[static_cast<std::size_t>(outer)];
      // The overlap of both windows: an outer one from 0 to 100 and an inner one from 50 to 150
      // leave 50 to 100. Computed before the push below, which may move the clips and leave the
      // reference dangling.
      w = {std::max(w.x0, o2.x0), std::max(w.y0, o2.y0), std::min(w.x1, o2.x1), std::min(w.y1, o2.y1)};
    }
    // Taken before the push, so it is the index the new window will get.
    c.clip = static_cast<int>(c.frame.overlay.clips.size());
    c.frame.overlay.clips.push_back(w);
  }
  for (SceneObject* child : o.transform().children())
    if (!child->FindComponent<Canvas>()) Visit(c, *child);
  // Siblings visited after this object must be cut by the outer window again, not by this list's.
  c.clip = outer;
}

void InterfaceWriter::Write(Device& device, Frame& frame) {
  Rendering& rendering = device.Subsystem<Rendering>();
  // Text writes this id into its quads during the walk, so it must exist before the first canvas,
  // although the pixels follow only at the end.
  if (!atlasImage_) atlasImage_ = rendering.ImageNamed(kAtlasName);
  std::vector<std::pair<int, Canvas*>> canvases;
  for (Canvas* c : device.world().FindAllInWorld<Canvas>())
    if (c->enabled()) canvases.emplace_back(c->sortingOrder, c);
  // Canvases with equal order stay as the world listed them, the same rule Input::HitTest follows,
  // so what is drawn on top is also what gets touched.
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [order, canvas] : canvases) {
    // Each canvas begins unclipped and with its own scale. A canvas nested in a scrolling list is
    // thus not cut to that list's window, since Visit leaves it to this loop.
    Context c{device, frame, rendering, device.Subsystem<Input>(), canvas->pixelScale()};
    c.looks = device.FindSubsystem<ControlLooks>();
    Visit(c, canvas->sceneObject());
  }
  // New glyphs of this frame go with it.
  UploadAtlas(rendering);
  layouts_.EndFrame();
}

}  // namespace brakmoor
