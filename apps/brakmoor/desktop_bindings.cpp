/*
 * Lists the game's actions as one table, each row tying keys or a mouse button, and for most a
 * controller button, to what they work on screen.
 */
#include "desktop_bindings.h"

namespace brakmoor::cli {

std::vector<ControlAction> GameControls() {
  using K = ControlKind;
  // Commas separate alternative keys. The Move rows name no button and give a direction instead,
  // forward being {0, 1}. Keys 1 to 4 work Slot0 to Slot3, one lower than the key. Pause names two
  // buttons, so the same key serves both pausing and resuming.
  return {
      {"MoveForward", K::Move, "W,Up", {}, {0, 1}},
      {"MoveBack", K::Move, "S,Down", {}, {0, -1}},
      {"MoveLeft", K::Move, "A,Left", {}, {-1, 0}},
      {"MoveRight", K::Move, "D,Right", {}, {1, 0}},
      {"Fire", K::Hold, "Mouse Left", {"FireButton"}, {}, SDL_CONTROLLER_BUTTON_INVALID, true},
      {"Crouch", K::Tap, "C", {"CrouchButton"}, {}, SDL_CONTROLLER_BUTTON_B},
      {"Sprint", K::TapTwice, "Left Shift,Right Shift", {"SprintButton"}, {}, SDL_CONTROLLER_BUTTON_LEFTSTICK},
      {"Rifle1", K::Tap, "1", {"Slot0"}, {}, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"Rifle2", K::Tap, "2", {"Slot1"}, {}, SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"Rifle3", K::Tap, "3", {"Slot2"}, {}, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
      {"Bazooka", K::Tap, "4", {"Slot3"}, {}, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"Knife", K::Tap, "F", {"KnifeButton"}, {}, SDL_CONTROLLER_BUTTON_X},
      {"Grenade", K::Tap, "G", {"GrenadeButton"}, {}, SDL_CONTROLLER_BUTTON_Y},
      {"Medicine", K::Tap, "H", {"MedicineButton"}, {}, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {"Pause", K::Tap, "Escape", {"PauseButton", "ResumeButton"}, {}, SDL_CONTROLLER_BUTTON_START},
  };
}

}  // namespace brakmoor::cli
