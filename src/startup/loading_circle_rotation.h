#pragma once
// The spinner of waiting screens: turns its image a fixed step per frame while shown.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Image;

class LoadingCircleRotation : public Component {
 public:
  Ref<Image> circle1;
  float speed = 0;

 protected:
  void OnFrame() override;
  void OnDisabled() override { speed = 0; }
};

}  // namespace brakmoor
