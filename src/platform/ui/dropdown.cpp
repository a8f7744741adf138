#include "platform/ui/dropdown.h"

namespace brakmoor {

std::string Dropdown::captionText() const {
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
  return options[static_cast<std::size_t>(value_)];
}

bool Dropdown::Choose(int index) {
  if (!acceptsInput || index < 0 || index >= static_cast<int>(options.size())) return false;
  if (index != value_) {
    value_ = index;
    changeActions.Run(value_);
  }
  return true;
}

}  // namespace brakmoor
