/*
 * A press and a drag take the same path, through DragTo to SetValue, so a tap jumps to its place
 * and a drag goes on from there.
 */
#pragma once

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/action_list.h"

namespace brakmoor {

class Slider : public Component, public PointerHandler {
 public:
  bool acceptsInput = true;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  ActionList<float> changeActions;

  float value() const { return value_; }
  // Clamps (and rounds for whole numbers); notifies when the value changes.
  void SetValue(float v);
  // Clamps and rounds as SetValue does but runs no actions, so setting it from code sets off no
  // listeners.
  void SetValueQuietly(float v) { value_ = Clamp(v); }
  // 0..1 along the range.
  float normalizedValue() const;

  void PointerPressed(const PointerEvent& e) override { DragTo(e); }
  void PointerDragged(const PointerEvent& e) override { DragTo(e); }
  bool TakesDrags() const override { return true; }

 private:
  float Clamp(float v) const;
  void DragTo(const PointerEvent& e);
  float value_ = 0;
};

}  // namespace brakmoor
