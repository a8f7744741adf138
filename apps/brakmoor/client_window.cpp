/*
 * Runs the game's window: opens it, draws a device's frames in it and passes its events to the
 * controls. Open makes the window and its renderer, Attach ties them to a device, and then each
 * frame calls Poll for input and Present for drawing. Present rereads the stored preferences and
 * compares them with the settings last applied, which is how a menu change reaches the window. A
 * build without window support keeps only an Open that fails.
 */
#include "client_window.h"

#ifdef BRAKMOOR_HAS_WINDOW
#include "platform/desktop_settings.h"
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

// The settings as this run uses them: the command line's choices over the stored ones.
DesktopSettings ForThisRun(DesktopSettings s, const WindowChoice& choice) {
  // A size implies a window, but `--fullscreen` is tested afterwards and wins: 800x600 with
  // `--fullscreen` gives full screen with 800x600 kept as the size.
  if (choice.size) {
    s.fullscreen = false;
    s.width = choice.size->first, s.height = choice.size->second;
  }
  if (choice.fullscreen) s.fullscreen = true;
  // Tests whether a choice was made, not its value, so an explicit "off" also overrides the
  // setting.
  if (choice.vsync) s.vsync = *choice.vsync;
  if (choice.fpsCap) s.frameCap = *choice.fpsCap;
  return s;
}

class SdlClientWindow final : public ClientWindow {
 public:
  // `opened` must be what the window was really opened with, because later changes are measured
  // against it.
  SdlClientWindow(std::unique_ptr<GameWindow> window, const WindowChoice& choice, const DesktopSettings& opened)
      : window_(std::move(window)), choice_(choice), applied_(opened) {}

  bool Init(std::string* error) {
    GameWindow* w = window_.get();
    // The renderer keeps a plain pointer to the window, so it must not swap once this object is
    // gone.
    renderer_ = GlRenderer::Make([w] { w->Swap(); }, error);
    return renderer_ != nullptr;
  }

  void Attach(Device& device) override {
    device_ = &device;
    Rendering& r = device.Subsystem<Rendering>();
    r.SetRenderer(renderer_);
    controls_ = std::make_unique<DesktopControls>(device, GameControls());
    // Needs device_, and comes before the size is read because a mode change can alter the
    // drawable size.
    FollowSettings();
    r.SetDrawableSize(window_->drawableWidth(), window_->drawableHeight());
  }

  bool Poll() override {
    // Before Attach there are no controls: input is dropped, but closing the window is still
    // noticed.
    if (!controls_) return window_->PollEvents(nullptr);
    const bool open = window_->PollEvents([this](const SDL_Event& e) { controls_->Handle(e); });
    controls_->SetWindowSize(window_->windowWidth(), window_->windowHeight());
    controls_->Step();
    if (controls_->wantsRelativeMouse() != relative_) {
      relative_ = controls_->wantsRelativeMouse();
      window_->SetRelativeMouse(relative_);
    }
    return open;
  }

  void Present() override {
    if (!device_) return;
    FollowSettings();
    Rendering& r = device_->Subsystem<Rendering>();
    r.SetDrawableSize(window_->drawableWidth(), window_->drawableHeight());
    r.Present();
    window_->Pace();
  }

  std::string description() const override {
    return std::to_string(window_->drawableWidth()) + "x" + std::to_string(window_->drawableHeight()) + " on " +
           window_->videoDriver() + ", " + renderer_->description();
  }

 private:
  // The settings of this frame, applied where they changed.
  void FollowSettings() {
    const DesktopSettings s = ForThisRun(DesktopSettings::Read(device_->prefs()), choice_);
    // Set before the early return: applied_ starts as the opening settings, so an unchanged shadow
    // setting would otherwise never reach the renderer.
    device_->Subsystem<Rendering>().SetShadows(s.shadows);
    if (s == applied_) return;
    // In full screen a new window size alone changes no mode; it is used on leaving full screen,
    // when the first test holds.
    if (s.fullscreen != applied_.fullscreen || (!s.fullscreen && (s.width != applied_.width || s.height != applied_.height)))
      window_->SetMode(s.fullscreen, s.width, s.height);
    window_->SetVsync(s.vsync);
    window_->SetFpsCap(s.frameCap);
    applied_ = s;
  }

  // Declared before the renderer and the controls, so it is destroyed after them.
  std::unique_ptr<GameWindow> window_;
  WindowChoice choice_;
  DesktopSettings applied_;
  std::shared_ptr<GlRenderer> renderer_;
  std::unique_ptr<DesktopControls> controls_;
  Device* device_ = nullptr;
  bool relative_ = false;
};

}  // namespace

std::unique_ptr<ClientWindow> ClientWindow::Open(const WindowChoice& choice, std::string* error) {
  // Opened as the command line says (else at the first start's settings); the stored settings
  // follow once the device is attached, before its first frame.
  const DesktopSettings opened = ForThisRun(DesktopSettings{}, choice);
  WindowOptions options;
  options.width = opened.width;
  options.height = opened.height;
  options.fullscreen = opened.fullscreen;
  options.vsync = opened.vsync;
  options.fpsCap = opened.frameCap;
  auto window = GameWindow::Open(options, error);
  if (!window) return nullptr;
  auto client = std::make_unique<SdlClientWindow>(std::move(window), choice, opened);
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
