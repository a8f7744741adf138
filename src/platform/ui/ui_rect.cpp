#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/render/rendering.h"

namespace brakmoor {

Canvas* CanvasOf(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (auto* c = t->sceneObject().FindComponent<Canvas>()) return c;
  return nullptr;
}

namespace {

// The drawable's size where a window draws the device; none headless.
bool DrawableSize(const Canvas& c, Vector2* size) {
  const Rendering* r = c.device().FindSubsystem<Rendering>();
  if (!r || !r->drawsPictures() || r->width() <= 0 || r->height() <= 0) return false;
  *size = {static_cast<float>(r->width()), static_cast<float>(r->height())};
  return true;
}

}  // namespace

ScreenRect Canvas::screenRect() const {
  Vector2 px;
  if (!DrawableSize(*this, &px) || size.x <= 0 || size.y <= 0) return {0, 0, size.x, size.y};
  // The reference widened or heightened to the drawable's aspect; exactly the reference at its
  // own aspect, so such a window lays the interface out as a headless run does.
  if (px.x * size.y > px.y * size.x) return {0, 0, px.x * size.y / px.y, size.y};
  if (px.x * size.y < px.y * size.x) return {0, 0, size.x, px.y * size.x / px.x};
  return {0, 0, size.x, size.y};
}

float Canvas::pixelScale() const {
  Vector2 px;
  if (!DrawableSize(*this, &px) || size.x <= 0 || size.y <= 0) return 1;
  return std::min(px.x / size.x, px.y / size.y);
}

bool ScreenRectOf(const SceneObject& object, ScreenRect* out) {
  if (auto* canvas = object.FindComponent<Canvas>()) {
    *out = canvas->screenRect();
    return true;
  }
  const Transform* parent = object.transform().parent();
  if (!parent) return false;
  ScreenRect p;
  if (!ScreenRectOf(parent->sceneObject(), &p)) return false;
  const UiRect* r = object.FindComponent<UiRect>();
  if (!r) {
    *out = p;
    return true;
  }
  const Vector2 psize{p.width(), p.height()};
  const Vector2 size{(r->anchorMax.x - r->anchorMin.x) * psize.x + r->sizeOverAnchors.x,
                     (r->anchorMax.y - r->anchorMin.y) * psize.y + r->sizeOverAnchors.y};
  // The anchors' reference point is where the pivot sits within the anchor box.
  const Vector2 ref{p.xMin + psize.x * (r->anchorMin.x + (r->anchorMax.x - r->anchorMin.x) * r->pivot.x),
                    p.yMin + psize.y * (r->anchorMin.y + (r->anchorMax.y - r->anchorMin.y) * r->pivot.y)};
  const Vector2 pivotPos = ref + r->anchorOffset;
  out->xMin = pivotPos.x - size.x * r->pivot.x;
  out->yMin = pivotPos.y - size.y * r->pivot.y;
  out->xMax = out->xMin + size.x;
  out->yMax = out->yMin + size.y;
  return true;
}

}  // namespace brakmoor
