#pragma once

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"

namespace brakmoor {

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  UiEvent<> onClick;

  void OnPointerClick(const PointerEvent&) override {
    if (interactable) onClick.Invoke();
  }
};

}  // namespace brakmoor
