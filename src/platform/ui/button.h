/*
 * Runs the click actions when a pointer goes down and up on the button, unless acceptsInput is
 * off.
 */
#pragma once

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/action_list.h"

namespace brakmoor {

class Button : public Component, public PointerHandler {
 public:
  bool acceptsInput = true;
  ActionList<> clickActions;

  void PointerClicked(const PointerEvent&) override {
    if (acceptsInput) clickActions.Run();
  }
};

}  // namespace brakmoor
