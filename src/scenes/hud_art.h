#pragma once
// The images of the aiming and hit feedback on the game-play interface: the crosshair, the
// hit and kill ticks, the red edges of being hurt and the reload bar. Drawn in white (the
// widgets tint them) with a dark outline where they must read on a bright sky.

#include <optional>
#include <string_view>

#include "platform/image/bitmap.h"

namespace brakmoor {

// None for a name that is not one of these.
std::optional<Bitmap> HudArt(std::string_view name);

}  // namespace brakmoor
