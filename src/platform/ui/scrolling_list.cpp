#include "platform/ui/scrolling_list.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

float ScrollingList::offset() const { return content ? content->anchoredPosition.y : 0; }

float ScrollingList::range() const {
  ScreenRect window, list;
  if (!content || !ScreenRectOf(gameObject(), &window) || !ScreenRectOf(content->gameObject(), &list)) return 0;
  return std::max(0.0f, list.height() - window.height());
}

void ScrollingList::ScrollBy(float units) {
  if (!content) return;
  content->anchoredPosition.y = std::clamp(content->anchoredPosition.y + units, 0.0f, range());
}

}  // namespace brakmoor
