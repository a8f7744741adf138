/*
 * Turns stored preferences into usable settings: a window size that cannot be used leaves the
 * default in place, while a frame cap or finite sensitivity out of range moves to the nearest
 * limit.
 */
#include "platform/desktop_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/preferences.h"

namespace brakmoor {

bool ParseWindowSize(const std::string& text, int* width, int* height) {
  int w = 0, h = 0;
  char rest = 0;
  // The %c converts only when something follows the height: "1280x720" gives 2 and passes,
  // "1280x720p" gives 3 and fails.
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) != 2) return false;
  using S = DesktopSettings;
  if (w < S::kMinWidth || h < S::kMinHeight || w > S::kMaxSide || h > S::kMaxSide) return false;
  *width = w, *height = h;
  return true;
}

std::string WindowSizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

DesktopSettings DesktopSettings::Read(const Preferences& prefs) {
  DesktopSettings s;
  s.fullscreen = prefs.ReadString(kWindowMode, "Windowed") == "Fullscreen";
  ParseWindowSize(prefs.ReadString(kWindowSize), &s.width, &s.height);
  s.vsync = prefs.ReadInt(kVsync, 1) != 0;
  s.frameCap = std::clamp(prefs.ReadInt(kFrameCap, 0), 0, kMaxFrameCap);
  s.shadows = prefs.ReadInt(kShadows, 1) != 0;
  const float sensitivity = prefs.ReadFloat(kMouseSensitivity, 1);
  // Infinity and NaN read as 1; std::clamp alone would let NaN through.
  s.mouseSensitivity = std::isfinite(sensitivity) ? std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity) : 1.0f;
  s.invertLook = prefs.ReadInt(kInvertLook, 0) != 0;
  return s;
}

}  // namespace brakmoor
