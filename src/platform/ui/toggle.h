#pragma once

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"

namespace brakmoor {

class ToggleGroup;

class Toggle : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<ToggleGroup> group;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Turning a grouped toggle on turns the others of its group off; a group that does not
  // allow all off keeps its last toggle on.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  void OnPointerClick(const PointerEvent&) override {
    if (interactable) SetIsOn(!isOn_);
  }

 private:
  bool isOn_ = false;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
};

}  // namespace brakmoor
