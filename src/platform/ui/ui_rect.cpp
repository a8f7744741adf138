#include "platform/ui/ui_rect.h"

#include "platform/game_object.h"

namespace brakmoor {

Canvas* CanvasOf(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

bool ScreenRectOf(const GameObject& object, ScreenRect* out) {
  if (auto* canvas = object.GetComponent<Canvas>()) {
    *out = {0, 0, canvas->size.x, canvas->size.y};
    return true;
  }
  const Transform* parent = object.transform().parent();
  if (!parent) return false;
  ScreenRect p;
  if (!ScreenRectOf(parent->gameObject(), &p)) return false;
  const UiRect* r = object.GetComponent<UiRect>();
  if (!r) {
    *out = p;
    return true;
  }
  const Vector2 psize{p.width(), p.height()};
  const Vector2 size{(r->anchorMax.x - r->anchorMin.x) * psize.x + r->sizeDelta.x,
                     (r->anchorMax.y - r->anchorMin.y) * psize.y + r->sizeDelta.y};
  // The anchors' reference point is where the pivot sits within the anchor box.
  const Vector2 ref{p.xMin + psize.x * (r->anchorMin.x + (r->anchorMax.x - r->anchorMin.x) * r->pivot.x),
                    p.yMin + psize.y * (r->anchorMin.y + (r->anchorMax.y - r->anchorMin.y) * r->pivot.y)};
  const Vector2 pivotPos = ref + r->anchoredPosition;
  out->xMin = pivotPos.x - size.x * r->pivot.x;
  out->yMin = pivotPos.y - size.y * r->pivot.y;
  out->xMax = out->xMin + size.x;
  out->yMax = out->yMin + size.y;
  return true;
}

}  // namespace brakmoor
