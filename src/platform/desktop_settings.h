#pragma once
// The settings a desktop player makes in the menu and the window and controls obey: the
// window's mode and size, vsync, a frame cap, shadows, the mouse's sensitivity and invert
// look. They are kept in the preferences under the keys below; a missing or unusable value
// reads as its default.

#include <cstdint>
#include <string>

namespace brakmoor {

class Preferences;

struct DesktopSettings {
  static constexpr const char* kWindowMode = "WindowMode";  // "Windowed" or "Fullscreen"
  static constexpr const char* kWindowSize = "WindowSize";  // "WIDTHxHEIGHT"
  static constexpr const char* kVsync = "Vsync";            // 1 on, 0 off
  static constexpr const char* kFrameCap = "FrameCap";      // frames a second, 0: none
  static constexpr const char* kShadows = "Shadows";        // 1 on, 0 off
  static constexpr const char* kMouseSensitivity = "MouseSensitivity";  // times the usual turn
  static constexpr const char* kInvertLook = "InvertLook";  // 1: the mouse pushed up looks down

  static constexpr int kMinWidth = 320, kMinHeight = 200, kMaxSide = 16384;
  static constexpr int kMaxFrameCap = 1000;
  static constexpr float kMinSensitivity = 0.2f, kMaxSensitivity = 3.0f;

  bool fullscreen = false;
  int width = 1280, height = 720;
  bool vsync = true;
  int frameCap = 0;
  bool shadows = true;
  float mouseSensitivity = 1;
  bool invertLook = false;

  static DesktopSettings Read(const Preferences& prefs);
  bool operator==(const DesktopSettings&) const = default;
};

// "WIDTHxHEIGHT" within the limits above; false (and nothing set) otherwise.
bool ParseWindowSize(const std::string& text, int* width, int* height);
std::string WindowSizeText(int width, int height);

}  // namespace brakmoor
