#pragma once
// The desktop settings of the settings panel: the mouse's sensitivity and invert look (on the
// controls page), the window's mode and size, vsync, the frame cap and shadows (on the display
// page). Each change is stored in the preferences at once, where the window and its controls
// take it from the next frame on; showing the panel shows what is stored.

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Dropdown;
class Label;
class Slider;
class Toggle;

class DesktopSettingsPage : public Component {
 public:
  Ref<Slider> MouseSensitivity;
  Ref<Label> MouseSensitivityValue;
  Ref<Toggle> InvertLook;
  Ref<Toggle> Windowed, Fullscreen;
  Ref<Dropdown> WindowSize;
  Ref<Toggle> Vsync;
  Ref<Dropdown> FrameCap;
  Ref<Toggle> Shadows;

  // The choices the dropdowns offer (a stored value outside them is offered too).
  static const std::vector<std::string>& WindowSizes();
  static const std::vector<int>& FrameCaps();  // 0: none

 protected:
  void OnCreate() override;
  void OnEnabled() override;

 private:
  // The widgets set to the stored settings, quietly.
  void Show();
  std::vector<int> caps_;  // the frame caps of the dropdown's options, in order
};

}  // namespace brakmoor
