#pragma once
// The description of one frame that the game side hands to a renderer: plain data only, no
// pointers into the world, so a renderer can draw it while the game moves on. The game side
// fills it after the frame's last hook (see Rendering); a renderer only reads it.
//
// Coordinates: the world in the engine's frame (Y up, forward +Z); the overlay in drawable
// pixels with the origin at the bottom left (as ScreenRect); images with their first row at
// the top.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/primitive_mesh.h"
#include "platform/render/matrix.h"

namespace brakmoor {

// An image a renderer keeps between frames (a sprite, a glyph atlas, a camera's target),
// named by the id Rendering gave it; 0 is no image.
using ImageId = std::uint32_t;

enum class PixelFormat : std::uint8_t {
  Rgba8,   // 4 bytes a pixel, straight (not premultiplied) alpha
  Alpha8,  // 1 byte a pixel, coverage: a quad's colour tinted by it (glyphs)
};

// New pixels for an image. An image is made (or remade, losing its pixels) when its size or
// format differs from what the renderer holds; then the region x, y, w, h is written.
struct ImageUpload {
  ImageId id = 0;
  PixelFormat format = PixelFormat::Rgba8;
  int width = 0, height = 0;  // of the whole image
  int x = 0, y = 0, w = 0, h = 0;  // the region these pixels cover
  std::vector<std::uint8_t> pixels;  // w * h pixels, rows from the top
};

struct MeshItem {
  Matrix4 model;  // unit mesh to world: the shape's size and centre are in it
  MeshShape shape = MeshShape::Box;
  MeshSurface surface = MeshSurface::Plain;
  Color color;
  bool castsShadow = true;
};

// A view rectangle in 0..1 of its target, from the bottom left.
struct ViewRect {
  float x = 0, y = 0, w = 1, h = 1;
};

struct CameraView {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60;  // vertical, degrees; for an orthographic view, ignored
  float nearPlane = 0.3f;
  float farPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, world units
  ViewRect viewport;
  int depth = 0;       // views are drawn lowest depth first
  ImageId target = 0;  // 0: the screen; else an image in `targets` the view renders into
  Color background{0.55f, 0.7f, 0.9f, 1};
  bool sky = true;     // a sky gradient over the background colour
};

// An image that views render into, and the size it has.
struct TargetImage {
  ImageId id = 0;
  int width = 256, height = 256;
};

struct Lighting {
  Vector3 sunDirection = Vector3{-0.4f, -1.0f, 0.3f}.normalized();  // the way the light travels
  Color sun{1.0f, 0.96f, 0.88f, 1};
  Color ambient{0.42f, 0.45f, 0.5f, 1};
  Color fog{0.68f, 0.76f, 0.86f, 1};
  float fogStart = 40, fogEnd = 180;
  bool shadows = true;
};

// One quad of the overlay (the interface, drawn last in drawable pixels, in list order).
// Text is drawn as quads from a glyph atlas (an Alpha8 image); a quad with no image is a
// flat colour.
struct OverlayQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, bottom left to top right
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // image coordinates; v = 0 at the image's top row
  Color color;                            // multiplies the image
  ImageId image = 0;
  float rotation = 0;  // degrees, counter-clockwise about the quad's centre
  int clip = -1;       // index into Overlay::clips, or -1 for none
};

struct OverlayClip {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels; quads are cut to it
};

struct Overlay {
  std::vector<OverlayQuad> quads;
  std::vector<OverlayClip> clips;
};

struct Frame {
  std::int64_t number = 0;
  int width = 1280, height = 720;  // the drawable, pixels
  Lighting lighting;
  std::vector<CameraView> cameras;
  std::vector<MeshItem> meshes;
  std::vector<TargetImage> targets;
  std::vector<ImageUpload> uploads;   // applied before anything is drawn
  std::vector<ImageId> releases;      // images no longer needed, after drawing
  Overlay overlay;
  bool capture = false;  // keep the drawn pixels for ReadPixels (a screenshot is due)

  // Empties the lists and keeps their storage.
  void Clear() {
    cameras.clear();
    meshes.clear();
    targets.clear();
    uploads.clear();
    releases.clear();
    overlay.quads.clear();
    overlay.clips.clear();
    lighting = {};
    capture = false;
  }
};

}  // namespace brakmoor
