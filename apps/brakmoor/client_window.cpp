/*
 * Shows a device's world in a desktop window and turns the window's events into game input. Open
 * creates the window first and then the renderer that swaps it; Attach ties both to a device and
 * sets up the controls. From then on Poll goes before a frame, so its input reaches that frame,
 * and Present after it. A build without BRAKMOOR_HAS_WINDOW gets only an Open that fails with a
 * reason.
 */
#include "client_window.h"

#ifdef BRAKMOOR_HAS_WINDOW
#include "platform/device.h"
#include "platform/render/rendering.h"
#include "desktop_bindings.h"
#include "platform/window/desktop_controls.h"
#include "platform/window/game_window.h"
#include "platform/window/gl_renderer.h"
#endif

namespace brakmoor::cli {

#ifdef BRAKMOOR_HAS_WINDOW
namespace {

class SdlClientWindow final : public ClientWindow {
 public:
  explicit SdlClientWindow(std::unique_ptr<GameWindow> window) : window_(std::move(window)) {}

  // Kept apart from the constructor because making the renderer can fail. The swap callback holds
  // a bare pointer to the window, so the window must outlive any use of the renderer.
  bool Init(std::string* error) {
    GameWindow* w = window_.get();
    renderer_ = GlRenderer::Make([w] { w->Swap(); }, error);
    return renderer_ != nullptr;
  }

  void Attach(Device& device) override {
    device_ = &device;
    Rendering& r = device.Subsystem<Rendering>();
    r.SetRenderer(renderer_);
    r.SetDrawableSize(window_->drawableWidth(), window_->drawableHeight());
    controls_ = std::make_unique<DesktopControls>(device, GameControls());
  }

  bool Poll() override {
    // Before Attach there are no controls to feed; events are still polled so that a close is
    // noticed.
    if (!controls_) return window_->PollEvents(nullptr);
    const bool open = window_->PollEvents([this](const SDL_Event& e) { controls_->Handle(e); });
    // Set after the events and before Step, so a resize handled just now already counts in this
    // step.
    controls_->SetWindowSize(window_->windowWidth(), window_->windowHeight());
    controls_->Step();
    // The mouse mode is switched only when the wish changes; relative_ remembers the mode last
    // set.
    if (controls_->wantsRelativeMouse() != relative_) {
      relative_ = controls_->wantsRelativeMouse();
      window_->SetRelativeMouse(relative_);
    }
    return open;
  }

  void Present() override {
    if (!device_) return;
    Rendering& r = device_->Subsystem<Rendering>();
    // Read anew for each frame, so a resized window is drawn at its new size.
    r.SetDrawableSize(window_->drawableWidth(), window_->drawableHeight());
    r.SetShadows(device_->prefs().ReadInt("Shadows", 1) != 0);  // a setting may switch them off
    r.Present();
    window_->Pace();
  }

  std::string description() const override {
    return std::to_string(window_->drawableWidth()) + "x" + std::to_string(window_->drawableHeight()) + " on " +
           window_->videoDriver() + ", " + renderer_->description();
  }

 private:
  std::unique_ptr<GameWindow> window_;
  std::shared_ptr<GlRenderer> renderer_;
  std::unique_ptr<DesktopControls> controls_;
  Device* device_ = nullptr;
  bool relative_ = false;
};

}  // namespace

std::unique_ptr<ClientWindow> ClientWindow::Open(const WindowChoice& choice, std::string* error) {
  WindowOptions options;
  options.width = choice.width;
  options.height = choice.height;
  options.fullscreen = choice.fullscreen;
  options.vsync = choice.vsync;
  options.fpsCap = choice.fpsCap;
  auto window = GameWindow::Open(options, error);
  if (!window) return nullptr;
  auto client = std::make_unique<SdlClientWindow>(std::move(window));
  // On failure client goes out of scope here and takes the window with it.
  if (!client->Init(error)) return nullptr;
  return client;
}
#else
std::unique_ptr<ClientWindow> ClientWindow::Open(const WindowChoice&, std::string* error) {
  if (error) *error = "this build has no window";
  return nullptr;
}
#endif

}  // namespace brakmoor::cli
