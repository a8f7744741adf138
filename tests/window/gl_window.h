#pragma once
// One window with the GL renderer for the picture tests, opened on first use and shared by
// them. A test without a display to draw on is skipped, saying why. The window is 640x360;
// BRAKMOOR_TEST_WINDOW=WIDTHxHEIGHT opens another size (for screenshots a person looks at;
// the tests that measure pixels expect the usual size).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/render/rendering.h"
#include "platform/window/game_window.h"
#include "platform/window/gl_renderer.h"

namespace brakmoor::test {

struct GlWindow {
  static constexpr int kWidth = 640, kHeight = 360;
  std::unique_ptr<GameWindow> window;
  std::shared_ptr<GlRenderer> renderer;
  std::string why;  // why there is none

  static GlWindow& Get() {
    static GlWindow w = Open();
    return w;
  }

  // Draws the device's world with the window's renderer from now on.
  void Attach(Device& device) {
    Rendering& r = device.Subsystem<Rendering>();
    r.SetRenderer(renderer);
    r.SetDrawableSize(window->drawableWidth(), window->drawableHeight());
  }

 private:
  static GlWindow Open() {
    GlWindow w;
    WindowOptions o;
    o.width = kWidth, o.height = kHeight, o.vsync = false, o.title = "Brakmoor tests";
    if (const char* size = std::getenv("BRAKMOOR_TEST_WINDOW")) {
      int width = 0, height = 0;
      if (std::sscanf(size, "%dx%d", &width, &height) == 2 && width >= 320 && height >= 200)
        o.width = width, o.height = height;
    }
    w.window = GameWindow::Open(o, &w.why);
    if (!w.window) return w;
    // A display that is not really there (SDL's offscreen fallback) is not the one meant.
    const std::string driver = w.window->videoDriver();
    if (driver != "x11" && driver != "wayland") {
      w.why = "the video driver is " + driver + ", not a display";
      w.window.reset();
      return w;
    }
    GameWindow* raw = w.window.get();
    w.renderer = GlRenderer::Make([raw] { raw->Swap(); }, &w.why);
    if (!w.renderer) w.window.reset();
    return w;
  }
};

// Skips the test, loudly, when no window can be made here.
#define BRAKMOOR_NEED_WINDOW()                                                                          \
  do {                                                                                                  \
    if (!::brakmoor::test::GlWindow::Get().window)                                                      \
      GTEST_SKIP() << "no display to draw on (" << ::brakmoor::test::GlWindow::Get().why                \
                   << "); run the window tests under xvfb-run";                                         \
  } while (0)

}  // namespace brakmoor::test
