#pragma once
// The desktop controls of the game: which on-screen control each key, mouse button and
// controller button works (docs/CONTROLS.md lists them).

#include <vector>

#include "platform/window/desktop_controls.h"

namespace brakmoor::cli {

std::vector<ControlAction> GameControls();

}  // namespace brakmoor::cli
