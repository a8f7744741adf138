#include "startup/loading_circle_rotation.h"

#include "platform/game_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void LoadingCircleRotation::OnFrame() {
  speed += 12;
  if (speed == 360) speed = 0;
  if (circle1) circle1->transform().SetLocalEulerAngles({0, 180, speed});
}

}  // namespace brakmoor
