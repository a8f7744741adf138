#pragma once
// Keyboard, mouse and game controller, fed to a device's Input as a finger would touch the
// on-screen controls: the mouse is a finger on the screen (and, while a level is played, drags
// the look field in relative mode), keys and controller buttons press or tap the widgets their
// action names, the movement keys and the left stick hold the joystick that is shown; out of
// play the mouse wheel scrolls the list under the mouse.
//
// The actions (what widget each works, and how) come from the client; the keys of each are
// kept in the preferences under "Controls.<action>" (SDL key names, comma-separated), so a
// player can change them, and a change there works from the next frame on. The mouse turns by
// the sensitivity and invert-look settings. While a settings page listens for a key
// (`KeyCapture`), the next key or mouse button is handed to it and works nothing.
//
// The touch controls hide while keys, the mouse at play or a controller were used last, and
// come back on a touch or a click that works as a finger (`ControlLooks`); the buttons that
// stay show their first key.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/math.h"

namespace brakmoor {

class Device;
class SceneObject;

enum class ControlKind : std::uint8_t {
  Move,     // holds the shown joystick toward `direction`
  Hold,     // pointer down on the widget while held, up when let go
  Tap,      // a tap when pressed
  TapTwice, // a tap when pressed and another when let go (a toggle held like a key)
};

struct ControlAction {
  std::string name;
  ControlKind kind = ControlKind::Tap;
  std::string keys;                  // default keys, SDL key names, comma-separated
  std::vector<std::string> widgets;  // the first one a player could touch now is worked
  Vector2 direction;                 // for Move
  SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
  bool rightTrigger = false;         // worked by the controller's right trigger
  bool touchOnly = false;            // its widgets hide while keys play (else they show the key)
};

class DesktopControls {
 public:
  DesktopControls(Device& device, std::vector<ControlAction> actions);
  DesktopControls(const DesktopControls&) = delete;
  DesktopControls& operator=(const DesktopControls&) = delete;
  ~DesktopControls();

  // The window's size in its own coordinates (mouse events) and the interface's screen.
  void SetWindowSize(int width, int height) { windowW_ = width, windowH_ = height; }
  void SetScreenSize(Vector2 size) { screen_ = size; }
  Vector2 ScreenPoint(float windowX, float windowY) const;

  void Handle(const SDL_Event& e);
  // Before the device's frame: the joystick and the look drag of held keys and sticks.
  void Step();
  // True while a level is played (the look field can be touched): the mouse is then relative.
  bool wantsRelativeMouse() const { return looking_; }
  const std::vector<SDL_Keycode>& KeysOf(std::size_t action) const { return bound_[action]; }
  const std::vector<ControlAction>& actions() const { return actions_; }

  // The mouse buttons, bound like keys by the names "Mouse Left" and "Mouse Right".
  static constexpr SDL_Keycode kMouseLeft = 0x7f000001;
  static constexpr SDL_Keycode kMouseRight = 0x7f000002;

  static constexpr int kMousePointer = 0;
  static constexpr int kJoystickPointer = 1;
  static constexpr int kLookPointer = 7;
  static constexpr int kFirstActionPointer = 8;

 private:
  SceneObject* Target(const ControlAction& a) const;
  // Reads the keys of every action where the preferences changed them.
  void FollowBindings();
  void ShowTouch(bool shown);
  void Press(std::size_t action, bool down);
  SceneObject* LookField() const;

  Device* device_;
  std::vector<ControlAction> actions_;
  std::vector<std::vector<SDL_Keycode>> bound_;
  std::vector<std::string> boundText_;  // per action: the preferences' text read last
  std::vector<int> held_;  // per action: how many keys and buttons hold it
  int windowW_ = 1280, windowH_ = 720;
  Vector2 screen_{1920, 1080};
  bool looking_ = false;
  bool lookDown_ = false;
  Vector2 lookAt_;
  Vector2 pendingLook_;
  Vector2 stick_, rightStick_;
  bool mouseDown_ = false;
  bool triggerDown_ = false;
  bool joystickHeld_ = false;
  SDL_GameController* controller_ = nullptr;
};

}  // namespace brakmoor
