#pragma once
// Binds a control to a component operation by name, through the component's call table,
// the way an editor binds a button to a method.

#include <string>

#include "platform/call_table.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/button.h"

namespace brakmoor {

inline void BindClick(Button& button, Component& target, std::string operation, CallArgs args = {}) {
  Ref<Component> t(target);
  button.clickActions.Add([t, operation, args] {
    if (Component* c = t.get()) c->CallByName(operation, args);
  });
}

}  // namespace brakmoor
