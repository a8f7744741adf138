#pragma once
// The health bar: its own image, filled in proportion to the player's health.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Image;

class PlayerHealthUI : public Component {
 public:
  Ref<Image> image;  // found when the object is created

  void DisplayDamage(float health);

 protected:
  void OnCreate() override;
};

}  // namespace brakmoor
