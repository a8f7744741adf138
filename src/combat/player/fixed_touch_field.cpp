/*
 * Pointer events note where a drag begins and ends, and OnFrame turns them into TouchDist, then
 * moves PointerOld up to the point it measured.
 */
#include "combat/player/fixed_touch_field.h"

#include "platform/device.h"
#include "platform/ui/input.h"

namespace brakmoor {

void FixedTouchField::PointerPressed(const PointerEvent& e) {
  Pressed = true;
  PointerId = e.pointerId;
  PointerOld = e.position;
  released_.reset();
}

void FixedTouchField::PointerReleased(const PointerEvent& e) {
  Pressed = false;
  if (e.pointerId == PointerId) released_ = e.position;
}

void FixedTouchField::OnFrame() {
  // Tested before Pressed, which the release has already cleared; otherwise the last stretch of
  // the drag would be zeroed.
  if (released_) {
    TouchDist = *released_ - PointerOld;
    PointerOld = *released_;
    released_.reset();
    return;
  }
  if (!Pressed) {
    TouchDist = {};
    return;
  }
  // Every pointer, touch or mouse, is tracked by its identifier.
  const Vector2 now = device().Subsystem<Input>().PointerPosition(PointerId);
  TouchDist = now - PointerOld;
  PointerOld = now;
}

}  // namespace brakmoor
