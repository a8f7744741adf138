#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context, its events, and the
// pacing of frames (vsync or a frame cap).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brakmoor {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  int fpsCap = 0;  // 0: none
  std::string title = "Brakmoor";
};

class GameWindow {
 public:
  // Opens the window and its context; null, with the reason, when it cannot be made.
  static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string* error);
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;
  ~GameWindow();

  // Hands every pending event to `handle`; false once the window is closed.
  bool PollEvents(const std::function<void(const SDL_Event&)>& handle);
  bool closed() const { return closed_; }
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }
  // "x11", "wayland", "offscreen", ...
  std::string videoDriver() const;
  std::string glDescription() const;
  SDL_Window* sdl() const { return window_; }

  void Swap();
  // Waits out the rest of the frame under the frame cap.
  void Pace();
  void SetRelativeMouse(bool on);
  // Changes of the open window, at once: fullscreen on the desktop's mode or a window of
  // `width` x `height`; waiting for the display's refresh; the frame cap (0: none).
  void SetMode(bool fullscreen, int width, int height);
  void SetVsync(bool on);
  void SetFpsCap(int cap) { options_.fpsCap = cap; }

 private:
  GameWindow() = default;
  void RefreshSize();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  WindowOptions options_;
  bool closed_ = false;
  int drawableWidth_ = 0, drawableHeight_ = 0, windowWidth_ = 0, windowHeight_ = 0;
  std::uint64_t lastFrame_ = 0;
};

}  // namespace brakmoor
