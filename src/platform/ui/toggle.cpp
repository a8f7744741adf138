/*
 * Switches a toggle; others of its group go off and report before it does.
 */
#include "platform/ui/toggle.h"

#include "platform/world.h"

namespace brakmoor {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  ToggleGroup* g = group.get();
  if (!on && g && !g->allowSwitchOff) return;
  isOn_ = on;
  if (on && g) {
    for (Toggle* other : world().FindAllInWorld<Toggle>(true))
      if (other != this && other->group.get() == g && other->isOn_) {
        // Written directly: SetIsOn(false) is refused in a group without allowSwitchOff.
        other->isOn_ = false;
        other->changeActions.Run(false);
      }
  }
  changeActions.Run(isOn_);
}

}  // namespace brakmoor
