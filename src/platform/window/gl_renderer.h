#pragma once
// The OpenGL 3.3 renderer: the views of a frame description drawn with instancing (one draw
// per shape and pass, however many boxes), a sun with ambient light and fog, a shadow map from
// the sun, views into images (the minimap), and the overlay of quads on top.

#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/window/gl_shaders.h"

namespace brakmoor {

class GlRenderer final : public Renderer {
 public:
  // Needs the window's context current; `swap` shows a drawn frame.
  static std::unique_ptr<GlRenderer> Make(std::function<void()> swap, std::string* error);
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer() override;

  void Draw(const Frame& frame) override;
  bool ReadPixels(Picture* out, std::string* why) override;
  RenderStats stats() const override { return stats_; }
  std::string description() const override;

  static constexpr int kShadowSize = 2048;

 private:
  GlRenderer() = default;
  struct Shape {
    GLuint vao = 0, vbo = 0;
    GLsizei vertices = 0;
  };
  struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::Rgba8;
    GLuint framebuffer = 0, depth = 0;  // a view's target
  };
  // A run of instances of one shape in the instance buffer.
  struct Batch {
    MeshShape shape;
    int program;  // of GlPrograms::scene, by surface
    bool translucent;
    bool casts;  // into the shadow map
    GLint first, count;
  };

  // Where a camera's view draws (its target, its rectangle there in pixels, its projection)
  // and the runs of the instances it can see.
  struct ViewPass {
    bool drawn = false;  // false for a view into an image that cannot be drawn into
    GLuint framebuffer = 0;
    int x = 0, y = 0, w = 1, h = 1;
    Matrix4 viewProjection;
    std::vector<Batch> batches;
  };

  bool Init(std::string* error);
  void ApplyUploads(const Frame& frame);
  void PrepareTargets(const Frame& frame);
  void SortItems(const Frame& frame);
  void AddPass(const Frame& frame, const Matrix4& clip, bool casters, std::vector<Batch>* out);
  void UploadInstances();
  void PlaceView(const Frame& frame, const CameraView& view, ViewPass* out);
  Matrix4 LightMatrix(const Frame& frame) const;
  void DrawShadowMap(const Matrix4& light);
  void DrawView(const Frame& frame, const CameraView& view, const ViewPass& pass, const Matrix4& light);
  void SetSceneUniforms(GLuint program, const Frame& frame, const CameraView& view, const Matrix4& viewProjection,
                        const Matrix4& light);
  void DrawBatch(const Batch& b);
  void FillOverlay(const Frame& frame);
  void DrawOccluders(const Frame& frame);
  void DrawOverlay(const Frame& frame);
  Texture& TextureOf(ImageId id);

  std::function<void()> swap_;
  GlPrograms programs_;
  Shape shapes_[5];
  GLuint instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;
  std::vector<float> instanceData_;
  std::vector<std::uint32_t> order_;  // the items in drawing order
  std::vector<int> keys_;             // of each item: its run's kind (see SortItems)
  std::vector<float> distance_;
  std::vector<Batch> shadowBatches_;  // the casters the sun sees
  std::vector<ViewPass> views_;       // one a camera view, in the frame's order
  GLuint shadowMap_ = 0, shadowFramebuffer_ = 0;
  GLuint skyVao_ = 0;
  // A run of overlay quads drawn at once: one image, one clip, opaque or blended.
  struct OverlayRun {
    GLint first;  // quads
    GLsizei count;
    ImageId image;
    int clip;
    bool opaque;  // one colour, not see-through: drawn without blending, and hides the view behind
  };
  GLuint overlayVao_ = 0, overlayBuffer_ = 0;
  std::size_t overlayCapacity_ = 0;
  std::vector<float> overlayData_;
  std::vector<OverlayRun> overlayRuns_;
  GLuint white_ = 0;
  GLuint ground_ = 0;  // the ground's textures, one layer each
  std::unordered_map<ImageId, Texture> textures_;
  RenderStats stats_;
  Picture captured_;
  bool hasCapture_ = false;
};

}  // namespace brakmoor
