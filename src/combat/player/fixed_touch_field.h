#pragma once
// The look field: a screen area whose finger drag turns the player and pitches the camera.
// TouchDist is the drag since the previous frame, in screen pixels.

#include <cstdint>
#include <optional>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/pointer.h"

namespace brakmoor {

class FixedTouchField : public Component, public PointerHandler, public LookArea {
 public:
  Vector2 TouchDist;
  Vector2 PointerOld;
  std::int32_t PointerId = 0;
  bool Pressed = false;

  void PointerPressed(const PointerEvent& e) override;
  void PointerReleased(const PointerEvent& e) override;
  bool TakesDrags() const override { return true; }

 protected:
  void OnFrame() override;

 private:
  // Where a finger that let go since the last frame was last seen: a quick swipe that
  // presses, drags and lets go between two frames still turns the view by its drag.
  std::optional<Vector2> released_;
};

}  // namespace brakmoor
