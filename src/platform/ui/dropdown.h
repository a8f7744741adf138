#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/action_list.h"

namespace brakmoor {

class Dropdown : public Component, public PointerHandler {
 public:
  bool acceptsInput = true;
  std::vector<std::string> options;
  ActionList<int> changeActions;

  int value() const { return value_; }
  // The chosen option's text (empty when there are no options).
  std::string captionText() const;
  // Chooses an option as the player would from the opened list; an index outside the
  // options is refused (false).
  bool Choose(int index);
  void SetValueWithoutNotify(int index) { value_ = index; }

 private:
  int value_ = 0;
};

}  // namespace brakmoor
