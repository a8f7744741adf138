#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/game_object.h"
#include "platform/render/rendering.h"

namespace brakmoor {

Canvas* CanvasOf(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {

// The drawable's size where a window draws the device; none headless.
bool DrawableSize(const Canvas& c, Vector2* size) {
  const Rendering* r = c.device().FindSubsystem<Rendering>();
  if (!r || !r->drawsPictures()) return false;
  *size = {static_cast<float>(r->width()), static_cast<float>(r->height())};
  return true;
}

bool RectOf(const GameObject& object, ScreenRect* out, float* scale) {
  if (auto* canvas = object.GetComponent<Canvas>()) {
    *out = canvas->screenRect();
    *scale = canvas->scaleFactor();
    return true;
  }
  const Transform* parent = object.transform().parent();
  if (!parent) return false;
  ScreenRect p;
  if (!RectOf(parent->gameObject(), &p, scale)) return false;
  const UiRect* r = object.GetComponent<UiRect>();
  if (!r) {
    *out = p;
    return true;
  }
  const Vector2 psize{p.width(), p.height()};
  const float k = *scale;
  const Vector2 size{(r->anchorMax.x - r->anchorMin.x) * psize.x + r->sizeDelta.x * k,
                     (r->anchorMax.y - r->anchorMin.y) * psize.y + r->sizeDelta.y * k};
  // The anchors' reference point is where the pivot sits within the anchor box.
  const Vector2 ref{p.xMin + psize.x * (r->anchorMin.x + (r->anchorMax.x - r->anchorMin.x) * r->pivot.x),
                    p.yMin + psize.y * (r->anchorMin.y + (r->anchorMax.y - r->anchorMin.y) * r->pivot.y)};
  const Vector2 pivotPos = ref + r->anchoredPosition * k;
  out->xMin = pivotPos.x - size.x * r->pivot.x;
  out->yMin = pivotPos.y - size.y * r->pivot.y;
  out->xMax = out->xMin + size.x;
  out->yMax = out->yMin + size.y;
  return true;
}

}  // namespace

ScreenRect Canvas::screenRect() const {
  Vector2 px;
  if (!DrawableSize(*this, &px)) return {0, 0, size.x, size.y};
  return {0, 0, px.x, px.y};
}

float Canvas::scaleFactor() const {
  Vector2 px;
  if (!DrawableSize(*this, &px) || size.x <= 0 || size.y <= 0) return 1;
  return std::min(px.x / size.x, px.y / size.y);
}

bool ScreenRectOf(const GameObject& object, ScreenRect* out) {
  float scale = 1;
  return RectOf(object, out, &scale);
}

}  // namespace brakmoor
