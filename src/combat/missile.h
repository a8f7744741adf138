#pragma once
// A player missile: flies along the main camera's view at `speed` and ends at its first
// contact.

#include <cstdint>

#include "platform/component.h"

namespace brakmoor {

class Missile : public Component {
 public:
  std::int32_t speed = 20;

  void LaunchMissile();

 protected:
  void OnContact(const Contact& contact) override;
};

}  // namespace brakmoor
