#pragma once
// Drawing as an engine subsystem of a device. After the device's frame (its last hook, the
// sweep and the scene step) the app calls Present: the frame writers read the world into the
// back frame description, the two descriptions swap, and the renderer draws the front one.
// Writers only read the world, so a run draws the same game it would play headless.
//
// Writers run in order: the scene (kSceneOrder: cameras, meshes, figures, light) first, then
// the interface (kOverlayOrder and up), which fills the overlay from the canvases.
//
// Images a writer needs (sprites, glyph atlases) are given an id once, by name or anew, and
// their pixels are queued with Upload; they reach the renderer with the next frame drawn.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/frame.h"
#include "platform/render/renderer.h"
#include "platform/screen.h"

namespace brakmoor {

class Camera;
class Device;

class Rendering {
 public:
  static constexpr int kSceneOrder = 0;
  static constexpr int kOverlayOrder = 100;
  using Writer = std::function<void(Device&, Frame&)>;

  explicit Rendering(Device& device);

  // A NullRenderer until a window sets its own.
  void SetRenderer(std::shared_ptr<Renderer> renderer);
  Renderer& renderer() { return *renderer_; }
  bool drawsPictures() const { return drawsPictures_; }

  // The drawable's size in pixels (a window's, after a resize). Cameras that draw on the
  // screen take its aspect, now and when they are made.
  void SetDrawableSize(int width, int height);
  float ScreenAspect(const Camera& camera) const;
  int width() const { return screen_->width; }
  int height() const { return screen_->height; }
  // Shadows from the sun (a setting can switch them off).
  void SetShadows(bool on) { shadows_ = on; }

  void AddWriter(int order, Writer writer);

  // The id of the image of this name, given on first ask.
  ImageId ImageNamed(std::string_view name);
  ImageId NewImage();
  void Upload(ImageUpload upload);
  void Release(ImageId id);

  // Builds the frame description, swaps and draws; then writes the screenshots asked for.
  void Present();
  const Frame& lastFrame() const { return front_; }

  // Writes a PNG of the frame drawn next (a script's screenshot); false, with a reason, when
  // no picture can be made (a headless run).
  bool RequestScreenshot(std::string path, std::string* why);
  // The end of a run: draws a last frame for the screenshots still asked for, and says whether
  // every screenshot asked for was written (false, with the first one that was not).
  bool FinishScreenshots(std::string* why);
  // Draws the world as it stands once more and writes a PNG of it (the end of a run).
  bool Screenshot(const std::string& path, std::string* why);
  // Draws the world as it stands once more and reads the picture back.
  bool Capture(Picture* out, std::string* why);

 private:
  void DrawFrame(bool capture);
  bool WriteLastPicture(const std::string& path, std::string* why);

  struct OrderedWriter {
    int order;
    Writer write;
  };

  Device* device_;
  ScreenSize* screen_;
  std::shared_ptr<Renderer> renderer_;
  bool drawsPictures_ = false;
  bool sized_ = false;  // a drawable size was given (the cameras then took its aspect)
  bool shadows_ = true;
  std::vector<OrderedWriter> writers_;
  std::unordered_map<std::string, ImageId> named_;
  ImageId nextImage_ = 1;
  std::vector<ImageUpload> pendingUploads_;
  std::vector<ImageId> pendingReleases_;
  std::vector<std::string> screenshots_;
  std::string unwritten_;  // the first asked-for screenshot that could not be written, and why
  Frame front_, back_;
  std::int64_t frames_ = 0;
};

// The scene writer: every active camera, primitive mesh and figure of the world, and the
// scene's light.
void WriteScene(Device& device, Frame& frame);

}  // namespace brakmoor
