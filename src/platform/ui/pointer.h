#pragma once
// Pointer (touch and mouse) events as widgets receive them.

#include "platform/math.h"

namespace brakmoor {

struct PointerEvent {
  int pointerId = 0;
  Vector2 position;  // screen pixels, origin bottom left
  Vector2 delta;     // movement since the previous event of this pointer
};

// Implemented by components that react to the pointer. The pointer goes to the top-most
// touch target under it, then to the first handler on that object or its parents.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void PointerPressed(const PointerEvent&) {}
  virtual void PointerDragged(const PointerEvent&) {}
  virtual void PointerReleased(const PointerEvent&) {}
  // Down and up on the same handler.
  virtual void PointerClicked(const PointerEvent&) {}
  // True for handlers that follow a dragging finger themselves (sliders, joysticks, the look
  // field, scrolling lists). A finger that goes down on any other widget inside a scrolling
  // list and then drags scrolls the list instead (the widget is let go, without a click).
  virtual bool TakesDrags() const { return false; }
};

// Marks the screen area whose drag turns the view (scripts' and bots' "look" goes there).
class LookArea {
 public:
  virtual ~LookArea() = default;
};

}  // namespace brakmoor
