/*
 * Keeps the books of a renderer without drawing: Draw applies a frame's uploads and releases to a
 * list of held images, then counts the frame's contents. The list outlives the frame, while the
 * counts start afresh with each one.
 */
#include <algorithm>

#include "platform/render/renderer.h"

namespace brakmoor {

void NullRenderer::Draw(const Frame& frame) {
  for (const ImageUpload& u : frame.uploads) {
    // The size is the whole image's, even when the upload covers just a region.
    const std::size_t bytes =
        static_cast<std::size_t>(u.width) * static_cast<std::size_t>(u.height) * (u.format == PixelFormat::Rgba8 ? 4 : 1);
    auto it = std::find_if(images_.begin(), images_.end(), [&](const Held& h) { return h.id == u.id; });
    if (it == images_.end())
      images_.push_back({u.id, bytes});
    else
      it->bytes = bytes;
  }
  // Releases follow uploads, so an image both uploaded and released in one frame isn't counted.
  for (ImageId id : frame.releases)
    std::erase_if(images_, [&](const Held& h) { return h.id == id; });
  stats_ = {};
  stats_.views = static_cast<int>(frame.cameras.size());
  stats_.meshItems = static_cast<int>(frame.meshes.size());
  stats_.overlayQuads = static_cast<int>(frame.overlay.quads.size());
  for (const Held& h : images_) stats_.textureBytes += h.bytes;
}

bool NullRenderer::ReadPixels(Picture*, std::string* why) {
  if (why) *why = "nothing is drawn without a window";
  return false;
}

}  // namespace brakmoor
