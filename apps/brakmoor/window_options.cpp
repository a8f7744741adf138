/*
 * Registers the window's command-line options and stores what the user gives in the caller's
 * WindowChoice. The callbacks and bindings refer to that object, so it must outlive the parsing.
 */
#include <string>

#include "client_window.h"
#include "platform/desktop_settings.h"

namespace brakmoor::cli {

void AddWindowOptions(CLI::App& app, WindowChoice& choice) {
  app.add_option_function<std::string>(
         "--window",
         [&choice](const std::string& size) {
           int w = 0, h = 0;
           // A malformed or too small size ends the parsing with an error and leaves choice.size
           // as it was.
           if (!ParseWindowSize(size, &w, &h))
             throw CLI::ValidationError("--window", "expected WIDTHxHEIGHT (at least 320x200), got " + size);
           choice.size = {w, h};
         },
         "Play in a window of WIDTHxHEIGHT pixels for this run (the settings' size otherwise, 1280x720 at first)")
      ->type_name("WxH");
  app.add_flag("--fullscreen", choice.fullscreen, "Fill the screen for this run");
  // The callback runs when the option is given, so an absent one leaves the choice untouched.
  // Other words are refused, so not "on" means "off".
  app.add_option_function<std::string>(
         "--vsync", [&choice](const std::string& v) { choice.vsync = v == "on"; },
         "Wait for the display's refresh, on or off, for this run (the settings' choice otherwise, on at first)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option_function<int>(
         "--fps-cap", [&choice](int cap) { choice.fpsCap = cap; },
         "Draw at most N frames a second for this run, 0 for no cap (the settings' choice otherwise, none at first)")
      ->check(CLI::Range(0, DesktopSettings::kMaxFrameCap));
  app.add_option("--screenshot", choice.screenshot, "Write a PNG of the last frame to FILE when the run ends");
}

}  // namespace brakmoor::cli
