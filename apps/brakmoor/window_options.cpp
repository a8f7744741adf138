/*
 * Binds the window flags to a caller's WindowChoice, which has to outlive the parse because the
 * handlers write through a reference to it.
 */
#include <cstdio>
#include <string>

#include "client_window.h"

namespace brakmoor::cli {

void AddWindowOptions(CLI::App& app, WindowChoice& choice) {
  app.add_option_function<std::string>(
         "--window",
         [&choice](const std::string& size) {
           int w = 0, h = 0;
           char rest = 0;
           // The trailing %c catches leftover text: 1280x720 converts two fields and passes,
           // 1280x720p converts three and is refused, and 1280 alone converts only one.
           if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 320 || h < 200 || w > 16384 ||
               h > 16384)
             throw CLI::ValidationError("--window", "expected WIDTHxHEIGHT (at least 320x200), got " + size);
           choice.width = w, choice.height = h;
         },
         "Window size in pixels, WIDTHxHEIGHT (default 1280x720)")
      ->type_name("WxH");
  app.add_flag("--fullscreen", choice.fullscreen, "Fill the screen");
  app.add_option_function<std::string>(
         "--vsync", [&choice](const std::string& v) { choice.vsync = v == "on"; },
         "Wait for the display's refresh: on or off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("--fps-cap", choice.fpsCap, "Draw at most N frames a second (0: no cap)")->check(CLI::Range(0, 1000));
  app.add_option("--screenshot", choice.screenshot, "Write a PNG of the last frame to FILE when the run ends");
}

}  // namespace brakmoor::cli
