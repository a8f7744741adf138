#pragma once
// Destructible cover (tagged "Protection"): three hits remove it.

#include <cstdint>

#include "platform/component.h"

namespace brakmoor {

class DestroyProtection : public Component {
 public:
  static constexpr std::int32_t kHits = 3;
  // Full from the start (not reset before the first frame, so a hit in the frame the cover
  // appears still counts).
  std::int32_t health = kHits;

  // One hit.
  void TakeDamage();
};

}  // namespace brakmoor
