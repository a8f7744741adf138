/*
 * Turns SDL keyboard, mouse and controller events into pointer calls on the device's Input. Handle
 * runs for each event: it counts presses per action, works hold and tap widgets at once, and only
 * stores what moves continuously, such as stick values and mouse motion at play. Step runs once
 * before the device's frame, decides whether a level is being played, and spends the stored motion
 * as a joystick hold and a drag on the look field. The two meet in looking_: Step sets it, and
 * Handle reads it to treat the mouse as keys and view motion or as a finger.
 */
#include "platform/window/desktop_controls.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/desktop_settings.h"
#include "platform/device.h"
#include "platform/ui/control_looks.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/key_capture.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"

namespace brakmoor {

namespace {

constexpr SDL_Keycode kMouseLeft = DesktopControls::kMouseLeft;
constexpr SDL_Keycode kMouseRight = DesktopControls::kMouseRight;

// At sensitivity 1, 600 mouse pixels turn the view by 90 degrees.
constexpr float kMouseDegreesPerPixel = 0.15f;
constexpr float kStickDegreesPerSecond = 160;
constexpr float kStickDeadZone = 0.18f;
// The look field turns the view by (drag in pixels) x (frame time) x this many degrees.
constexpr float kLookFieldDegrees = 4;

// Splits at commas and trims spaces, so " G , Mouse Left" gives the code for G and then
// kMouseLeft. Names SDL does not know are dropped silently; an empty result is what makes
// FollowBindings fall back on the defaults. The order matters, because the first key becomes the
// button's hint.
std::vector<SDL_Keycode> ParseKeys(const std::string& text) {
  std::vector<SDL_Keycode> keys;
  std::stringstream in(text);
  std::string name;
  while (std::getline(in, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == "Mouse Left")
      keys.push_back(kMouseLeft);
    else if (name == "Mouse Right")
      keys.push_back(kMouseRight);
    else if (const SDL_Keycode k = SDL_GetKeyFromName(name.c_str()); k != SDLK_UNKNOWN)
      keys.push_back(k);
  }
  return keys;
}

// A key as a button's hint shows it: "G", "ESC", "MOUSE R".
std::string HintOf(SDL_Keycode key) {
  if (key == kMouseLeft) return "MOUSE L";
  if (key == kMouseRight) return "MOUSE R";
  if (key == SDLK_ESCAPE) return "ESC";
  std::string name = SDL_GetKeyName(key);
  // The cast to unsigned char is needed because toupper must not be given negative values, which
  // bytes of a non-ASCII key name can be where char is signed.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// Scales a raw axis to -1..1; the clamp is for -32768, which would otherwise land just below -1.
// Values inside the dead zone become 0 and the rest pass unscaled: 5000 gives 0.15 and so 0, while
// 8192 stays 0.25.
float Axis(Sint16 v) {
  const float a = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
  return std::abs(a) < kStickDeadZone ? 0 : a;
}

}  // namespace

// The per-action vectors must have their full size before FollowBindings runs, since it indexes
// them by action.
DesktopControls::DesktopControls(Device& device, std::vector<ControlAction> actions)
    : device_(&device), actions_(std::move(actions)) {
  Preferences& prefs = device.prefs();
  for (const ControlAction& a : actions_) {
    const std::string key = "Controls." + a.name;
    if (!prefs.Has(key)) prefs.WriteString(key, a.keys);  // shown to a player who edits them
  }
  bound_.resize(actions_.size());
  boundText_.assign(actions_.size(), std::string(1, '\0'));  // no text: read at once
  held_.assign(actions_.size(), 0);
  std::unordered_set<std::string> touchOnly{"TouchField"};
  for (const ControlAction& a : actions_)
    if (a.touchOnly) touchOnly.insert(a.widgets.begin(), a.widgets.end());
  device.Subsystem<ControlLooks>().SetTouchOnly(std::move(touchOnly));
  FollowBindings();
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Takes the first device SDL knows as a game controller; the subsystem has to be up before
  // joysticks can be counted.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
}

DesktopControls::~DesktopControls() {
  if (controller_) SDL_GameControllerClose(controller_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Scales window coordinates to interface units and flips y, as SDL counts down from the top. With
// a 1280x720 window and a 1920x1080 interface, (640, 180) becomes (960, 810). Without a canvas the
// size from SetScreenSize is used, and the max with 1 keeps a zero-sized window from dividing by
// zero.
Vector2 DesktopControls::ScreenPoint(float x, float y) const {
  // The interface's units cover the window (the reference size widened to its aspect).
  Vector2 screen = screen_;
  if (const Canvas* c = device_ ? device_->world().FindFirstInWorld<Canvas>() : nullptr) {
    const ScreenRect r = c->screenRect();
    screen = {r.width(), r.height()};
  }
  return {x * screen.x / static_cast<float>(std::max(1, windowW_)),
          (static_cast<float>(windowH_) - y) * screen.y / static_cast<float>(std::max(1, windowH_))};
}

void DesktopControls::FollowBindings() {
  const Preferences& prefs = device_->prefs();
  bool changed = false;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    const ControlAction& a = actions_[i];
    std::string text = prefs.ReadString("Controls." + a.name, a.keys);
    if (text == boundText_[i]) continue;
    changed = true;
    std::vector<SDL_Keycode> keys = ParseKeys(text);
    // Falls back only when no name at all is known; one good name is enough to keep the player's
    // text. The rejected text is still stored in boundText_, so the error is logged once per
    // change and not every frame.
    if (keys.empty() && !a.keys.empty()) {
      device_->log().Error("the keys \"" + text + "\" of " + a.name + " are not known; using " + a.keys);
      keys = ParseKeys(a.keys);
    }
    bound_[i] = std::move(keys);
    boundText_[i] = std::move(text);
  }
  if (!changed) return;
  // emplace keeps the first entry, so a widget named by two actions shows the key of the earlier
  // one.
  std::unordered_map<std::string, std::string> hints;
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (!actions_[i].touchOnly && !bound_[i].empty())
      for (const std::string& w : actions_[i].widgets) hints.emplace(w, HintOf(bound_[i].front()));
  device_->Subsystem<ControlLooks>().SetKeyHints(std::move(hints));
}

void DesktopControls::ShowTouch(bool shown) { device_->Subsystem<ControlLooks>().SetTouchShown(shown); }

// Names are tried in the order the action lists them. Null means none can be touched now, and the
// press then works nothing.
SceneObject* DesktopControls::Target(const ControlAction& a) const {
  const Input& input = device_->Subsystem<Input>();
  // Of the widgets of one name (every panel has its close button), the one a finger could touch.
  for (const std::string& name : a.widgets)
    for (SceneObject* o : device_->world().FindAllNamed(name))
      if (input.WhyUntouchable(*o).empty()) return o;
  return nullptr;
}

SceneObject* DesktopControls::LookField() const {
  SceneObject* o = device_->world().Find("TouchField");
  return o && device_->Subsystem<Input>().WhyUntouchable(*o).empty() ? o : nullptr;
}

// Acts only when the count of keys and buttons holding the action leaves 0 or returns to it. With
// two keys bound, pressing both counts 1, 2 and only the first presses the widget; only the second
// release lets it go. The floor at 0 absorbs releases whose press Step has already undone.
void DesktopControls::Press(std::size_t i, bool down) {
  int& n = held_[i];
  const bool was = n > 0;
  n = std::max(0, n + (down ? 1 : -1));
  if (was == (n > 0)) return;
  const ControlAction& a = actions_[i];
  Input& input = device_->Subsystem<Input>();
  // Each action has its own pointer, 11 for action 3 for example, so several can be held at once
  // beside the mouse, joystick and look pointers.
  const int pointer = kFirstActionPointer + static_cast<int>(i);
  switch (a.kind) {
    case ControlKind::Move:
      break;
    case ControlKind::Hold:
      if (down) {
        if (SceneObject* o = Target(a)) input.Press(*o, nullptr, pointer);
      } else if (input.IsPressed(pointer)) {
        // Lifted where the pointer is, without asking Target again: by now that could name another
        // widget or none.
        input.PointerUp(pointer, input.PointerPosition(pointer));
      }
      break;
    case ControlKind::Tap:
      if (!down) break;
      [[fallthrough]];
    case ControlKind::TapTwice:
      if (SceneObject* o = Target(a)) input.Tap(*o, nullptr, pointer);
      break;
  }
}

void DesktopControls::Handle(const SDL_Event& e) {
  Input& input = device_->Subsystem<Input>();
  auto pressKey = [&](SDL_Keycode key, bool down) {
    for (std::size_t i = 0; i < actions_.size(); ++i)
      if (std::find(bound_[i].begin(), bound_[i].end(), key) != bound_[i].end()) Press(i, down);
  };
  switch (e.type) {
    case SDL_TEXTINPUT:
      if (TextEntry* entry = device_->FindSubsystem<TextEntry>(); entry && entry->focused()) entry->Type(e.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // While a field is typed into, the keyboard writes: no key is a control.
      if (TextEntry* entry = device_->FindSubsystem<TextEntry>(); entry && entry->focused()) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) entry->Backspace();
        if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                                      e.key.keysym.sym == SDLK_ESCAPE))
          entry->Submit();
        break;
      }
      // Auto-repeat sends many downs for one up; counting them would leave the action held after
      // the key is let go.
      if (e.key.repeat) break;
      if (KeyCapture* capture = device_->FindSubsystem<KeyCapture>(); capture && capture->listening()) {
        if (e.type == SDL_KEYDOWN) capture->Deliver(SDL_GetKeyName(e.key.keysym.sym));
        break;
      }
      if (e.type == SDL_KEYDOWN) ShowTouch(false);
      pressKey(e.key.keysym.sym, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const bool touch = e.button.which == SDL_TOUCH_MOUSEID;  // a finger SDL also tells as the mouse
      if (KeyCapture* capture = device_->FindSubsystem<KeyCapture>();
          capture && capture->listening() && down && !touch &&
          (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)) {
        capture->Deliver(e.button.button == SDL_BUTTON_LEFT ? "Mouse Left" : "Mouse Right");
        break;
      }
      if (down) ShowTouch(touch || !looking_);  // at play the mouse fires; elsewhere it is a finger
      // The second condition catches a release with no finger press behind it, such as a button
      // pressed at play and let go after play ended; it has to lower the count its press raised.
      if (looking_ || (!down && !mouseDown_)) {
        if (e.button.button == SDL_BUTTON_LEFT) pressKey(kMouseLeft, down);
        if (e.button.button == SDL_BUTTON_RIGHT) pressKey(kMouseRight, down);
        break;
      }
      if (e.button.button != SDL_BUTTON_LEFT) break;
      // Out of play the mouse is a finger.
      const Vector2 p = ScreenPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (down)
        input.PointerDown(kMousePointer, p);
      else
        input.PointerUp(kMousePointer, p);
      mouseDown_ = down;
      break;
    }
    case SDL_FINGERDOWN:
      ShowTouch(true);
      break;
    case SDL_MOUSEMOTION:
      if (looking_ && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.xrel != 0 || e.motion.yrel != 0)) ShowTouch(false);
      if (looking_) {
        // Only summed here, as several motions can arrive in one frame; Step turns the sum into
        // one drag. SDL's y grows downwards, hence the minus.
        pendingLook_ += Vector2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)};
      } else if (mouseDown_) {
        input.PointerMove(kMousePointer, ScreenPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      }
      break;
    case SDL_MOUSEWHEEL: {
      // Out of play the wheel scrolls the list under the mouse.
      if (looking_) break;
      // A flipped wheel reports its values with the opposite sign, so this restores positive as
      // away from the player.
      const float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      if (notches != 0)
        input.Wheel(ScreenPoint(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)), notches);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, as SDL_GameControllerOpen wants; in the removal event it
      // is an instance id, which is why that case compares ids.
      if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // A stick held over when the controller went would otherwise keep moving the player or
        // turning the view.
        stick_ = rightStick_ = {};
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const float v = Axis(e.caxis.value);
      if (v != 0) ShowTouch(false);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: stick_.x = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: stick_.y = -v; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: rightStick_.x = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: rightStick_.y = -v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          // Makes a key of the analog trigger: only crossing the halfway point reaches Press, so
          // the stream of axis events counts as one down and one up.
          const bool down = v > 0.5f;
          if (down != triggerDown_) {
            triggerDown_ = down;
            for (std::size_t i = 0; i < actions_.size(); ++i)
              if (actions_[i].rightTrigger) Press(i, down);
          }
          break;
        }
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (e.type == SDL_CONTROLLERBUTTONDOWN) ShowTouch(false);
      for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].button == e.cbutton.button) Press(i, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
}

void DesktopControls::Step() {
  FollowBindings();
  Input& input = device_->Subsystem<Input>();
  SceneObject* field = LookField();
  // Stopped time ends play even while the look field is still touchable.
  const bool looking = field && device_->time().timeScale > 0;
  if (looking_ && !looking) {
    // Out of play: let go of the look field and of every held action.
    if (lookDown_) input.PointerUp(kLookPointer, lookAt_);
    lookDown_ = false;
    pendingLook_ = {};
    for (std::size_t i = 0; i < actions_.size(); ++i)
      if (actions_[i].kind == ControlKind::Hold && held_[i] > 0) {
        // Setting the count to 1 lets a single Press reach 0 however many keys hold the action.
        // Move counts are left alone, so a movement key still held works again when play resumes.
        held_[i] = 1;
        Press(i, false);
      }
  }
  looking_ = looking;

  Vector2 move = stick_;
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].kind == ControlKind::Move && held_[i] > 0) move += actions_[i].direction;
  // Keeps diagonals no faster than straight moves: (1, 0) plus (0, 1) has length 1.41 and becomes
  // about (0.71, 0.71). A half-tilted stick keeps its shorter length.
  if (move.magnitude() > 1) move = move / move.magnitude();
  Joystick* shown = nullptr;
  for (Joystick* j : device_->world().FindAllInWorld<Joystick>())
    if (input.WhyUntouchable(j->sceneObject()).empty()) {
      shown = j;
      break;
    }
  // joystickHeld_ makes the letting go below happen once, not on every idle frame.
  if (shown && looking && move.magnitude() > 0) {
    input.HoldJoystick(*shown, move, kJoystickPointer);
    joystickHeld_ = true;
  } else if (joystickHeld_) {
    if (shown) input.HoldJoystick(*shown, {0, 0}, kJoystickPointer);
    else if (input.IsPressed(kJoystickPointer)) input.PointerUp(kJoystickPointer, input.PointerPosition(kJoystickPointer));
    joystickHeld_ = false;
  }

  if (!looking) return;
  // The first frame of play only puts the pointer down and drops motion gathered before it, so the
  // view does not jump; dragging starts on the next Step.
  if (!lookDown_) {
    const auto at = input.TouchPoint(*field);
    if (!at) return;
    lookAt_ = *at;
    input.PointerDown(kLookPointer, lookAt_);
    lookDown_ = true;
    pendingLook_ = {};
    return;
  }
  // The look field turns by drag x frame time x 4 degrees: a mouse pixel turns by a fixed angle
  // whatever the frame rate.
  const float dt = std::max(device_->time().realDeltaTime, 1.0f / 240.0f);
  const Preferences& prefs = device_->prefs();
  using S = DesktopSettings;
  const float stored = prefs.ReadFloat(S::kMouseSensitivity, 1);
  // clamp would let NaN through, so a non-finite setting is replaced by 1 first.
  const float sensitivity = std::isfinite(stored) ? std::clamp(stored, S::kMinSensitivity, S::kMaxSensitivity) : 1.0f;
  Vector2 degrees = pendingLook_ * (kMouseDegreesPerPixel * sensitivity) + rightStick_ * (kStickDegreesPerSecond * dt);
  if (prefs.ReadInt(S::kInvertLook, 0) != 0) degrees.y = -degrees.y;
  pendingLook_ = {};
  if (degrees.magnitude() == 0) return;
  // Divides out what the look field multiplies in. At 60 frames a second, 10 pixels at sensitivity
  // 1 are 1.5 degrees and need a drag of 22.5; at 30 frames a second, 11.25 gives the same turn.
  lookAt_ += degrees / (kLookFieldDegrees * dt);
  input.PointerMove(kLookPointer, lookAt_);
}

}  // namespace brakmoor
