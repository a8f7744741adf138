/*
 * Each frame calls TurnSpinner, which keeps the angle in speed.
 */
#include "startup/loading_circle_rotation.h"

#include "startup/waiting_screen.h"

namespace brakmoor {

void LoadingCircleRotation::OnFrame() {
  TurnSpinner(speed, circle1);
}

}  // namespace brakmoor
