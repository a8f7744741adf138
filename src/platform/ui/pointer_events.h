#pragma once
// Actions run when the pointer goes down or up on a widget (a pressed look for a button).

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/action_list.h"

namespace brakmoor {

class PointerEvents : public Component, public PointerHandler {
 public:
  ActionList<> pressActions;
  ActionList<> releaseActions;
  ActionList<> clickActions;

  void PointerPressed(const PointerEvent&) override { pressActions.Run(); }
  void PointerReleased(const PointerEvent&) override { releaseActions.Run(); }
  void PointerClicked(const PointerEvent&) override { clickActions.Run(); }
};

}  // namespace brakmoor
