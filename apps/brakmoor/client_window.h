#pragma once
// The client's window as the play command uses it: the window options of the command line,
// the window with its renderer on a device, and its events fed to the game's input.

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace brakmoor {
class Device;
}

namespace brakmoor::cli {

struct WindowChoice {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  int fpsCap = 0;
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
