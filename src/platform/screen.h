#pragma once
// The size in pixels of the picture a device's screen cameras draw into: a window's drawable,
// or the size a headless run renders at. The renderer keeps it; cameras take their aspect from
// it when they are made.

#include <algorithm>

namespace brakmoor {

class Device;

struct ScreenSize {
  explicit ScreenSize(Device&) {}
  int width = 1280, height = 720;

  // The aspect of a camera drawing into the part of the screen its viewport covers.
  float AspectOf(float viewportWidth, float viewportHeight) const {
    return static_cast<float>(width) * std::max(viewportWidth, 1e-3f) /
           (static_cast<float>(height) * std::max(viewportHeight, 1e-3f));
  }
};

}  // namespace brakmoor
