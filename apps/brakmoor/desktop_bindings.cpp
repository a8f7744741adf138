#include "desktop_bindings.h"

#include "menu/key_bindings.h"

namespace brakmoor::cli {

std::vector<ControlAction> GameControls() {
  using K = ControlKind;
  // The default keys are the settings page's (menu/key_bindings.cpp).
  std::vector<ControlAction> actions = {
      {"MoveForward", K::Move, "", {}, {0, 1}},
      {"MoveBack", K::Move, "", {}, {0, -1}},
      {"MoveLeft", K::Move, "", {}, {-1, 0}},
      {"MoveRight", K::Move, "", {}, {1, 0}},
      {"Fire", K::Hold, "", {"FireButton"}, {}, SDL_CONTROLLER_BUTTON_INVALID, true, true},
      {"Crouch", K::Tap, "", {"CrouchButton"}, {}, SDL_CONTROLLER_BUTTON_B, false, true},
      {"Sprint", K::TapTwice, "", {"SprintButton"}, {}, SDL_CONTROLLER_BUTTON_LEFTSTICK, false, true},
      {"Rifle1", K::Tap, "", {"Slot0"}, {}, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"Rifle2", K::Tap, "", {"Slot1"}, {}, SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"Rifle3", K::Tap, "", {"Slot2"}, {}, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
      {"Bazooka", K::Tap, "", {"Slot3"}, {}, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"Knife", K::Tap, "", {"KnifeButton"}, {}, SDL_CONTROLLER_BUTTON_X},
      {"Grenade", K::Tap, "", {"GrenadeButton"}, {}, SDL_CONTROLLER_BUTTON_Y},
      {"Medicine", K::Tap, "", {"MedicineButton"}, {}, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      // Escape goes back: in a level it pauses and resumes; in the menu it answers the quit
      // question, closes the popup or panel on top, and at the top asks whether to quit.
      {"Pause",
       K::Tap,
       "",
       {"PauseButton", "ResumeButton", "QuitNoButton", "OkayButton", "CloseButton", "QuitButton"},
       {},
       SDL_CONTROLLER_BUTTON_START},
  };
  for (ControlAction& a : actions) a.keys = DefaultKeysOf(a.name);
  return actions;
}

}  // namespace brakmoor::cli
