/*
 * Builds a frame description by running the writers in order over the cleared back frame, then
 * swaps it to the front and has the renderer draw it. Uploads and releases queue up between frames
 * and leave with the next one drawn, whether Present or Capture draws it. Requested screenshots
 * wait for Present, which draws with capture set and then reads the picture back once for each
 * path.
 */
#include "platform/render/rendering.h"

#include <algorithm>
#include <utility>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/world.h"

namespace brakmoor {

Rendering::Rendering(Device& device)
    : device_(&device), screen_(&device.Subsystem<ScreenSize>()), renderer_(std::make_shared<NullRenderer>()) {
  AddWriter(kSceneOrder, WriteScene);
}

void Rendering::SetRenderer(std::shared_ptr<Renderer> renderer) {
  // A null pointer brings back a NullRenderer, so renderer_ can be used without a check.
  drawsPictures_ = renderer != nullptr;
  renderer_ = renderer ? std::move(renderer) : std::make_shared<NullRenderer>();
}

void Rendering::SetDrawableSize(int width, int height) {
  width = std::max(1, width), height = std::max(1, height);
  // Until a first size is given, even one equal to the screen's present size goes through, so the
  // cameras get their aspect.
  if (sized_ && width == screen_->width && height == screen_->height) return;
  screen_->width = width, screen_->height = height, sized_ = true;
  for (Camera* camera : device_->world().FindAllInWorld<Camera>(true))
    if (camera->targetTexture.empty()) camera->aspect = ScreenAspect(*camera);
}

float Rendering::ScreenAspect(const Camera& camera) const {
  return screen_->AspectOf(camera.viewportWidth, camera.viewportHeight);
}

void Rendering::AddWriter(int order, Writer writer) {
  // Searching for the upper bound puts a writer after those of equal order: with 0 and 100
  // present, another 0 lands between them.
  auto at = std::upper_bound(writers_.begin(), writers_.end(), order,
                             [](int o, const OrderedWriter& w) { return o < w.order; });
  writers_.insert(at, {order, std::move(writer)});
}

ImageId Rendering::ImageNamed(std::string_view name) {
  auto [it, added] = named_.try_emplace(std::string(name), 0);
  if (added) it->second = NewImage();
  return it->second;
}

ImageId Rendering::NewImage() { return nextImage_++; }

void Rendering::Upload(ImageUpload upload) { pendingUploads_.push_back(std::move(upload)); }

void Rendering::Release(ImageId id) { pendingReleases_.push_back(id); }

void Rendering::Present() {
  DrawFrame(!screenshots_.empty());
  // The queue is emptied before any writing, so a path that fails is not tried again at the next
  // Present.
  for (const std::string& path : std::exchange(screenshots_, {})) {
    std::string why;
    if (WriteLastPicture(path, &why)) {
      device_->log().Info("screenshot " + path);
    } else {
      device_->log().Error("cannot take the screenshot " + path + ": " + why);
      // This is not reset, so one failure makes every later FinishScreenshots return false.
      if (unwritten_.empty()) unwritten_ = path + ": " + why;
    }
  }
}

bool Rendering::FinishScreenshots(std::string* why) {
  if (!screenshots_.empty()) Present();
  if (unwritten_.empty()) return true;
  if (why) *why = unwritten_;
  return false;
}

void Rendering::DrawFrame(bool capture) {
  DeviceScope scope(*device_);
  back_.Clear();
  back_.number = ++frames_;
  back_.width = screen_->width;
  back_.height = screen_->height;
  back_.lighting.shadows = shadows_;
  back_.capture = capture;
  // A writer must not call AddWriter here: the insertion would invalidate this loop's iterators.
  for (const OrderedWriter& w : writers_) w.write(*device_, back_);
  // Uploads queued by the writers of this frame go with it.
  for (ImageUpload& u : pendingUploads_) back_.uploads.push_back(std::move(u));
  pendingUploads_.clear();
  // Clear left back_.releases empty, so the swap also empties the pending list.
  back_.releases.swap(pendingReleases_);
  pendingReleases_.clear();
  std::swap(front_, back_);
  renderer_->Draw(front_);
}

bool Rendering::RequestScreenshot(std::string path, std::string* why) {
  if (!drawsPictures_) {
    if (why) *why = "nothing is drawn in a headless run";
    return false;
  }
  screenshots_.push_back(std::move(path));
  return true;
}

bool Rendering::Screenshot(const std::string& path, std::string* why) {
  Picture picture;
  return Capture(&picture, why) && WritePng(picture, path, why);
}

bool Rendering::Capture(Picture* out, std::string* why) {
  if (!drawsPictures_) {
    if (why) *why = "nothing is drawn in a headless run";
    return false;
  }
  // This is a full extra frame: it advances the frame number and takes the queued uploads and
  // releases.
  DrawFrame(true);
  return renderer_->ReadPixels(out, why);
}

bool Rendering::WriteLastPicture(const std::string& path, std::string* why) {
  Picture picture;
  if (!renderer_->ReadPixels(&picture, why)) return false;
  return WritePng(picture, path, why);
}

}  // namespace brakmoor
