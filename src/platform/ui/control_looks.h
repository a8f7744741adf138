#pragma once
// How the on-screen controls look to a desktop player. While the last input came from the
// keyboard, the mouse at play or a controller, the touch-only controls (the joysticks and the
// widgets named here) are not drawn, though they keep working underneath, and the buttons
// that stay show the key that works them; a touch, or a click that works as a finger, brings
// the touch controls back. The window's controls keep this up to date; the interface drawing
// reads it.

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace brakmoor {

class Device;
class SceneObject;

class ControlLooks {
 public:
  explicit ControlLooks(Device&) {}

  bool touchShown() const { return touchShown_; }
  void SetTouchShown(bool shown) { touchShown_ = shown; }

  void SetTouchOnly(std::unordered_set<std::string> names) { touchOnly_ = std::move(names); }
  void SetKeyHints(std::unordered_map<std::string, std::string> hints) { hints_ = std::move(hints); }

  // Whether `object` is drawn now, and the key hint it shows (null for none).
  bool Hidden(const SceneObject& object) const;
  const std::string* KeyHint(const SceneObject& object) const;

 private:
  bool touchShown_ = true;
  std::unordered_set<std::string> touchOnly_;
  std::unordered_map<std::string, std::string> hints_;
};

}  // namespace brakmoor
