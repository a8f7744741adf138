#pragma once

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"

namespace brakmoor {

class Slider : public Component, public PointerHandler {
 public:
  bool interactable = true;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds for whole numbers); notifies when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v) { value_ = Clamp(v); }
  // 0..1 along the range.
  float normalizedValue() const;

  void OnPointerDown(const PointerEvent& e) override { DragTo(e); }
  void OnPointerDrag(const PointerEvent& e) override { DragTo(e); }
  bool TakesDrags() const override { return true; }

 private:
  float Clamp(float v) const;
  void DragTo(const PointerEvent& e);
  float value_ = 0;
};

}  // namespace brakmoor
