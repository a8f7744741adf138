/*
 * Scrolling is a clamped write to the content's own anchorOffset.y, so the position lives there
 * alone.
 */
#include "platform/ui/scrolling_list.h"

#include <algorithm>

#include "platform/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

float ScrollingList::offset() const { return content ? content->anchorOffset.y : 0; }

float ScrollingList::range() const {
  ScreenRect window, list;
  if (!content || !ScreenRectOf(sceneObject(), &window) || !ScreenRectOf(content->sceneObject(), &list)) return 0;
  // A 900-unit list in a 400-unit window gives 500; a shorter list gives 0.
  return std::max(0.0f, list.height() - window.height());
}

void ScrollingList::ScrollBy(float units) {
  if (!content) return;
  content->anchorOffset.y = std::clamp(content->anchorOffset.y + units, 0.0f, range());
}

}  // namespace brakmoor
