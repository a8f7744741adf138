#pragma once
// The client's window as the play command uses it: the window options of the command line,
// the window with its renderer on a device, and its events fed to the game's input.
//
// The window follows the desktop settings in the device's preferences (mode, size, vsync,
// frame cap, shadows), at once when the menu changes them; an option given on the command line
// wins over its setting for the run and changes nothing stored.

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace brakmoor {
class Device;
}

namespace brakmoor::cli {

// What the command line chose; an empty one leaves it to the settings.
struct WindowChoice {
  std::optional<std::pair<int, int>> size;  // --window: a window of this size
  bool fullscreen = false;                  // --fullscreen
  std::optional<bool> vsync;
  std::optional<int> fpsCap;
  std::string screenshot;
};

void AddWindowOptions(CLI::App& app, WindowChoice& choice);

class ClientWindow {
 public:
  // Null, with the reason, when no window can be opened (or the build has none).
  static std::unique_ptr<ClientWindow> Open(const WindowChoice& choice, std::string* error);
  virtual ~ClientWindow() = default;
  // Draws the device's world from now on.
  virtual void Attach(Device& device) = 0;
  // Handles the window's events; false once it was closed.
  virtual bool Poll() = 0;
  // Draws the frame the device just ran and paces to the frame cap.
  virtual void Present() = 0;
  virtual std::string description() const = 0;
};

}  // namespace brakmoor::cli
