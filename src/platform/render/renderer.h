#pragma once
// The lowest layer of drawing: a renderer draws a frame description and can read back what it
// drew. The window's GL renderer is one; NullRenderer, for headless runs and tests, draws
// nothing and counts what it would have drawn.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/frame.h"

namespace brakmoor {

// What the last frame cost: a cheap check beside pictures.
struct RenderStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;
  int meshItems = 0;
  int overlayQuads = 0;
  int views = 0;
  std::size_t textureBytes = 0;  // held by the renderer's images
  int errors = 0;                // what the backend refused or reported (GL errors)
};

// Pixels read back from a drawn frame: RGBA, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Applies the frame's uploads, draws its views and its overlay, and shows the result.
  virtual void Draw(const Frame& frame) = 0;
  // The last frame drawn with `capture` set; false (with a reason) when there is none.
  virtual bool ReadPixels(Picture* out, std::string* why) = 0;
  virtual RenderStats stats() const = 0;
  virtual std::string description() const = 0;
};

class NullRenderer final : public Renderer {
 public:
  void Draw(const Frame& frame) override;
  bool ReadPixels(Picture* out, std::string* why) override;
  RenderStats stats() const override { return stats_; }
  std::string description() const override { return "null renderer"; }

 private:
  struct Held {
    ImageId id;
    std::size_t bytes;
  };
  RenderStats stats_;
  std::vector<Held> images_;
};

// Writes a picture as PNG at a low compression level (fast: screenshots are taken mid-run).
bool WritePng(const Picture& picture, const std::string& path, std::string* error);

}  // namespace brakmoor
