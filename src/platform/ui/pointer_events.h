#pragma once
// Actions run when the pointer goes down or up on a widget (a pressed look for a button).

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"

namespace brakmoor {

class PointerEvents : public Component, public PointerHandler {
 public:
  UiEvent<> onDown;
  UiEvent<> onUp;
  UiEvent<> onClick;

  void OnPointerDown(const PointerEvent&) override { onDown.Invoke(); }
  void OnPointerUp(const PointerEvent&) override { onUp.Invoke(); }
  void OnPointerClick(const PointerEvent&) override { onClick.Invoke(); }
};

}  // namespace brakmoor
