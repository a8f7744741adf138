#pragma once

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/pointer.h"
#include "platform/ui/action_list.h"

namespace brakmoor {

class ToggleGroup;

class Toggle : public Component, public PointerHandler {
 public:
  bool acceptsInput = true;
  Ref<ToggleGroup> group;
  ActionList<bool> changeActions;

  bool isOn() const { return isOn_; }
  // Turning a grouped toggle on turns the others of its group off; a group that does not
  // allow all off keeps its last toggle on.
  void SetIsOn(bool on);
  void SetIsOnQuietly(bool on) { isOn_ = on; }

  void PointerClicked(const PointerEvent&) override {
    if (acceptsInput) SetIsOn(!isOn_);
  }

 private:
  bool isOn_ = false;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
};

}  // namespace brakmoor
