/*
 * Owns the SDL window and its OpenGL context, and gives the main loop its events, buffer swaps and
 * frame pacing. Open builds everything or returns null with a reason. The sizes are cached and
 * refreshed on resize events and mode changes, while options_ follows the mode and vsync set
 * later.
 */
#include "platform/window/game_window.h"

#include <epoxy/gl.h>

namespace brakmoor {

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // Comes before the window object exists, so a failed start is not paired with the destructor's
  // SDL_QuitSubSystem. On later failures the destructor frees whatever was already made.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start the video system");
  std::unique_ptr<GameWindow> w(new GameWindow());
  w->options_ = options;
  // SDL applies these attributes when it creates the window and context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) return fail("cannot open the window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail("cannot make an OpenGL 3.3 context");
  // epoxy gives the version as major times 10 plus minor and needs a current context, which
  // SDL_GL_CreateContext has just provided.
  if (epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 is not available";
    return nullptr;
  }
  // Without vsync (or where the driver has none, as under Xvfb) frames run free or to the cap.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  w->RefreshSize();
  w->lastFrame_ = SDL_GetPerformanceCounter();
  return w;
}

GameWindow::~GameWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// On high-DPI screens the drawable's pixels outnumber the window's own coordinates, so both sizes
// are kept.
void GameWindow::RefreshSize() {
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
}

bool GameWindow::PollEvents(const std::function<void(const SDL_Event&)>& handle) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closed_ = true;
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      RefreshSize();
    // Called after the refresh, so a handler of a resize already sees the new sizes.
    if (handle) handle(e);
  }
  return !closed_;
}

std::string GameWindow::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

std::string GameWindow::glDescription() const {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}

void GameWindow::Swap() { SDL_GL_SwapWindow(window_); }

// Sleeps for most of the remaining time and spins for the rest, because SDL_Delay can overshoot.
// With a cap of 60 and 4 ms used, about 12 ms remain: it sleeps 11 and spins until the budget is
// spent. A late frame is not made up for, as lastFrame_ takes the actual time.
void GameWindow::Pace() {
  if (options_.fpsCap <= 0) return;
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  const std::uint64_t budget = frequency / static_cast<std::uint64_t>(options_.fpsCap);
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (now - lastFrame_ < budget) {
    const std::uint64_t waitMs = (budget - (now - lastFrame_)) * 1000 / frequency;
    if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs - 1));
    while ((now = SDL_GetPerformanceCounter()) - lastFrame_ < budget) {
    }
  }
  lastFrame_ = now;
}

void GameWindow::SetMode(bool fullscreen, int width, int height) {
  if (fullscreen) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    // Fullscreen is left first so that the new size applies to an ordinary window.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, width, height);
  }
  options_.fullscreen = fullscreen;
  options_.width = width, options_.height = height;
  RefreshSize();
}

void GameWindow::SetVsync(bool on) {
  if (on == options_.vsync) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
  options_.vsync = on;
}

void GameWindow::SetRelativeMouse(bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

}  // namespace brakmoor
