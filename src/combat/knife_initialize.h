#pragma once
// The knife spawner in the player's hand: each time it is enabled (at the moment of release
// in the throw animation) a knife leaves the hand along the centre of the view.

#include <string>

#include "platform/component.h"

namespace brakmoor {

class KnifeInitialize : public Component {
 public:
  std::string knife;  // object template name

  static constexpr float kSpeed = 30;
  static constexpr float kLifetime = 10;

 protected:
  void OnEnable() override;
};

}  // namespace brakmoor
