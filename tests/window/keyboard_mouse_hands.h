#pragma once
// A level pilot's hands on the keyboard and the mouse, as SDL reports them to the game's
// desktop controls: the mouse turns the view in whole pixels (the part of a pixel left over
// is kept for the next frame, as a hand's movement would be), its left button fires, W, A, S
// and D walk, and a button is tapped by the first key its action is bound to.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bot/pilot_hands.h"
#include "platform/window/desktop_controls.h"

namespace brakmoor::test {

class KeyboardMouseHands : public PilotHands {
 public:
  static constexpr float kDegreesPerPixel = 0.15f;  // the controls' mouse look
  static constexpr float kMostPixels = 120;         // a quick flick of the mouse in one frame

  explicit KeyboardMouseHands(DesktopControls& controls) : controls_(controls) {}

  void Look(Transform&, float yawDegrees, float elevationDegrees, float) override {
    const float wantX = yawDegrees / kDegreesPerPixel + restX_, wantY = -elevationDegrees / kDegreesPerPixel + restY_;
    const float x = std::round(std::clamp(wantX, -kMostPixels, kMostPixels));
    const float y = std::round(std::clamp(wantY, -kMostPixels, kMostPixels));
    restX_ = std::abs(wantX) < kMostPixels ? wantX - x : 0;
    restY_ = std::abs(wantY) < kMostPixels ? wantY - y : 0;
    if (x == 0 && y == 0) return;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = static_cast<Sint32>(x), e.motion.yrel = static_cast<Sint32>(y);
    controls_.Handle(e);
  }
  bool Fire(Transform&, bool down) override {
    Trigger(down);
    return true;
  }
  bool Tap(Transform&, const char* path) override {
    const SDL_Keycode key = KeyOf(path);
    if (key == SDLK_UNKNOWN) return false;
    Key(key, true);
    Key(key, false);
    return true;
  }
  void Walk(Joystick*, Vector2 axes) override {
    constexpr float kPressed = 0.35f;
    Hold(0, axes.y > kPressed);
    Hold(1, axes.x < -kPressed);
    Hold(2, axes.y < -kPressed);
    Hold(3, axes.x > kPressed);
  }
  void LetGo() override {
    for (int i = 0; i < 4; ++i) Hold(i, false);
    Trigger(false);
    restX_ = restY_ = 0;
  }

 private:
  void Trigger(bool down) {
    if (down == fireDown_) return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    controls_.Handle(e);
    fireDown_ = down;
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    controls_.Handle(e);
  }
  void Hold(int i, bool down) {
    static constexpr SDL_Keycode kWalk[4] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d};
    if (walking_[i] == down) return;
    walking_[i] = down;
    Key(kWalk[i], down);
  }
  // The first key (not a mouse button) bound to the action that works the widget at `path`.
  SDL_Keycode KeyOf(const std::string& path) const {
    const auto& actions = controls_.actions();
    for (std::size_t i = 0; i < actions.size(); ++i)
      if (std::find(actions[i].widgets.begin(), actions[i].widgets.end(), path) != actions[i].widgets.end())
        for (SDL_Keycode k : controls_.KeysOf(i))
          if (k != DesktopControls::kMouseLeft && k != DesktopControls::kMouseRight) return k;
    return SDLK_UNKNOWN;
  }

  DesktopControls& controls_;
  bool walking_[4] = {};
  bool fireDown_ = false;
  float restX_ = 0, restY_ = 0;
};

}  // namespace brakmoor::test
