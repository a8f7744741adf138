#pragma once
// On the bazooka model: the template of the missile it launches.

#include <string>

#include "platform/component.h"

namespace brakmoor {

class BazookaInitialize : public Component {
 public:
  std::string missile;  // object template name
};

}  // namespace brakmoor
