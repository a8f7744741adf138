/*
 * Draws one Frame per call to Draw with OpenGL: meshes as instanced runs under a shadow-casting
 * sun, a sky, and a 2D overlay on top. Draw first brings textures and image targets up to date,
 * then sorts the meshes once, and the sun's pass and the camera views append their own culled runs
 * to one shared instance array. That array is uploaded before the first draw call, and the batches
 * keep only indices into it. Textures live in a table keyed by image id that uploads, targets,
 * views and the overlay share. The GL context must be current for the whole life of the object,
 * its destructor included.
 */
#include "platform/window/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/window/unit_meshes.h"

namespace brakmoor {

namespace {

// DrawBatch spells this layout out again as byte offsets (colour at 16 * 4 = 64, surface at 20 * 4
// = 80) and AddPass as float indices, so the three change together.
constexpr int kInstanceFloats = 21;  // model (16), colour (4), surface (1)
constexpr int kOverlayFloats = 8;    // position (2), image coordinates (2), colour (4)
// Must stay above the largest solid key SortItems can build: 32 for no shadow, 16 for program 2
// and 4 for the last shape make 52.
constexpr int kTranslucentKey = 64;  // run kinds from here on are drawn blended, after the solid ones

// GL gives -1 for a name the program does not use, and glUniform calls ignore -1, so setting a
// uniform that a shader lacks does nothing.
GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// The scene program a surface is drawn with: plain, the ground's textures, or glow.
int SceneProgram(MeshSurface s) {
  switch (s) {
    case MeshSurface::Plain: return 0;
    case MeshSurface::Dirt:
    case MeshSurface::Grass:
    case MeshSurface::Concrete: return 1;
    case MeshSurface::Glow: return 2;
  }
  // Reached only by a value outside the enum, which is then drawn as plain.
  return 0;
}

void SetColor3(GLuint program, const char* name, Color c) { glUniform3f(Uniform(program, name), c.r, c.g, c.b); }

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

constexpr int kGroundSize = 256;

// A repeatable pseudo-random value from 0 to 1 inclusive for a lattice point: the low 16 bits of
// the mixed hash over 65535. The same point and seed give the same value, so the ground looks
// alike on every run.
float Hash(int x, int y, int seed) {
  // The casts come before the products so that overflow wraps, as unsigned arithmetic does; signed
  // overflow would be undefined.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise that tiles every `period` cells.
float Noise(float x, float y, int period, int seed) {
  // floor, not a bare cast, which would round negative coordinates towards zero and leave the
  // fractions below outside 0 to 1.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Smoothstep weights: their slope is zero at both ends of a cell, so the lattice does not show
  // as creases.
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  // Wraps lattice indices into 0..period-1, negative ones too: with a period of 6, index 6 becomes
  // 0 and -1 becomes ((-1) + 6) % 6 = 5.
  auto h = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
  const float a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * ux;
  const float b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * ux;
  return a + (b - a) * uy;
}

// Brightness around 0.625 (x 1.6 in the shader keeps the ground's colour on average): dirt in
// blotches with pebbles, grass in tufts and streaks, concrete in slabs with seams.
std::vector<std::uint8_t> GroundTextures() {
  // One byte per texel, the three layers one after another as glTexImage3D in Init reads them.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kGroundSize) * kGroundSize * 3);
  for (int layer = 0; layer < 3; ++layer)
    for (int y = 0; y < kGroundSize; ++y)
      for (int x = 0; x < kGroundSize; ++x) {
        const float u = static_cast<float>(x) / kGroundSize, v = static_cast<float>(y) / kGroundSize;
        float k = 1;
        if (layer == 0) {
          // The weights 0.6 and 0.4 add up to 1, so n stays within 0 to 1 and the dirt's k between
          // 0.72 and 1.22 before pebbles darken it. Scale and period are equal in these calls,
          // which makes the right and bottom edges meet the left and top ones.
          const float n = Noise(u * 6, v * 6, 6, 1) * 0.6f + Noise(u * 24, v * 24, 24, 2) * 0.4f;
          const float pebble = Noise(u * 64, v * 64, 64, 3) > 0.82f ? 0.75f : 1.0f;
          k = (0.72f + 0.5f * n) * pebble;
        } else if (layer == 1) {
          const float n = Noise(u * 8, v * 8, 8, 4) * 0.5f + Noise(u * 48, v * 48, 48, 5) * 0.5f;
          const float tuft = Noise(u * 128, v * 16, 128, 6) > 0.7f ? 1.12f : 1.0f;
          k = (0.78f + 0.4f * n) * tuft;
        } else {
          // Four slabs of 128 x 128 texels: x = 0, 1, 128 and 129 are seam columns, and rows
          // likewise. The slab number, 0 to 3, feeds the hash so that a whole slab shares one
          // shade.
          const bool seam = x % (kGroundSize / 2) < 2 || y % (kGroundSize / 2) < 2;
          const int slab = (x / (kGroundSize / 2)) + 2 * (y / (kGroundSize / 2));
          k = (0.92f + 0.1f * Hash(slab, 0, 7) + 0.08f * Noise(u * 64, v * 64, 64, 8)) * (seam ? 0.65f : 1.0f);
        }
        // k = 1 is stored as 159 (0.625 * 255 = 159.4, cut off), and k could reach 1.6 before the
        // clamp bites. Clamping precedes the cast because converting an out-of-range float to a
        // byte is undefined.
        out[(static_cast<std::size_t>(layer) * kGroundSize + y) * kGroundSize + x] =
            static_cast<std::uint8_t>(std::clamp(k * 0.625f * 255.0f, 0.0f, 255.0f));
      }
  return out;
}

}  // namespace

// The only way to a usable renderer: Init's failure yields null and destroys the half-built
// object, so the destructor also runs after an Init that stopped early. `swap` may be empty; Draw
// checks before calling it at the end of a frame.
std::unique_ptr<GlRenderer> GlRenderer::Make(std::function<void()> swap, std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->swap_ = std::move(swap);
  if (!r->Init(error)) return nullptr;
  return r;
}

// Creates what lasts for the renderer's life: programs, unit meshes, shadow map, overlay buffer
// and built-in textures. Returns at the first of programs or shadow framebuffer that fails, and
// asks GL for errors once at the end for the rest.
bool GlRenderer::Init(std::string* error) {
  if (!BuildPrograms(&programs_, error)) return false;
  glGenBuffers(1, &instanceBuffer_);
  // The array index is the MeshShape value, which DrawBatch relies on. A sixth shape needs this
  // bound and the size of shapes_ raised, and shape values must stay below 8 to fit their part of
  // the sort key.
  for (int s = 0; s < 5; ++s) {
    const std::vector<MeshVertex> v = UnitMesh(static_cast<MeshShape>(s));
    Shape& shape = shapes_[s];
    shape.vertices = static_cast<GLsizei>(v.size());
    glGenVertexArrays(1, &shape.vao);
    glBindVertexArray(shape.vao);
    glGenBuffers(1, &shape.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, shape.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The pointer call records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so the
    // shape's own buffer has to be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // Attributes 2 to 5 are the model matrix's columns, 6 the colour and 7 the surface; a divisor
    // of 1 advances them once per instance rather than per vertex. Only the switches are set here,
    // since DrawBatch points them at a batch's data.
    for (GLuint a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);

  // 16 bits of depth resolve 4 mm over the sun's 259 m, far finer than the shadow test's bias:
  // the same shadows as with 24 bits, and half the bytes for a software rasterizer to clear,
  // write and sample.
  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With a compare mode, sampling yields the result of testing a reference depth against the
  // stored one, not the depth itself; the shader must read it through a shadow sampler.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // There is no colour attachment. In OpenGL 3.3 a framebuffer whose draw or read buffer names a
  // missing attachment counts as incomplete, and the check below would fail.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Unbound before the early return, so the window's framebuffer is current again on both paths.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    if (error) *error = "the shadow map cannot be drawn into";
    return false;
  }

  // Holds no attributes: the sky is three bare vertices, but the core profile refuses to draw
  // without a vertex array bound.
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &overlayVao_);
  glBindVertexArray(overlayVao_);
  glGenBuffers(1, &overlayBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer_);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kOverlayFloats * sizeof(float), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kOverlayFloats * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kOverlayFloats * sizeof(float),
                        reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);

  // Drawn in place of an overlay image that the texture table has no entry for, which leaves the
  // quad in its plain colour.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  const std::vector<std::uint8_t> ground = GroundTextures();
  glGenTextures(1, &ground_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, ground_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, kGroundSize, kGroundSize, 3, 0, GL_RED, GL_UNSIGNED_BYTE, ground.data());
  // Builds the smaller levels from level 0, so it has to follow the upload above.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);  // bilinear: cheap on a software rasterizer
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

  // Sampler units are kept in the program, so setting them once is enough. DrawView must bind the
  // shadow map to unit 0 and the ground to unit 1 to match, and DrawOverlay its image to unit 0.
  for (GLuint p : programs_.scene) {
    glUseProgram(p);
    glUniform1i(Uniform(p, "uShadowMap"), 0);
    glUniform1i(Uniform(p, "uGround"), 1);
  }
  glUseProgram(programs_.overlay);
  glUniform1i(Uniform(programs_.overlay, "uImage"), 0);
  glUseProgram(0);
  // The comma expression stores the message and yields false; with a null `error` the && stops
  // earlier and the result is false as well.
  return glGetError() == GL_NO_ERROR || (error && (*error = "the renderer could not be set up", false));
}

// Framebuffers and depth buffers exist only for images that cameras draw into, hence the tests;
// plain uploaded images own just a texture.
GlRenderer::~GlRenderer() {
  for (auto& [id, t] : textures_) {
    glDeleteTextures(1, &t.id);
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }
  for (Shape& s : shapes_) {
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.vbo);
  }
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &overlayBuffer_);
  glDeleteVertexArrays(1, &overlayVao_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteTextures(1, &shadowMap_);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &ground_);
  glDeleteFramebuffers(1, &shadowFramebuffer_);
  DeletePrograms(programs_);
}

// glGetString can give null, which std::string must not be built from, so "?" takes its place.
std::string GlRenderer::description() const {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}

// Looking up an unknown id adds an empty entry, without texture or framebuffer. Callers that only
// want to know whether an image exists use find instead.
GlRenderer::Texture& GlRenderer::TextureOf(ImageId id) { return textures_[id]; }

// Creates or resizes textures on demand and copies the frame's changed regions into them. Pixel
// rows are tightly packed, hence the alignment of 1: a one-channel region 5 pixels wide has rows
// of 5 bytes, where GL's default of 4 would step 8.
void GlRenderer::ApplyUploads(const Frame& frame) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const ImageUpload& u : frame.uploads) {
    // Id 0 stands for no image in quads and for the screen in cameras, so it gets no texture. Such
    // uploads are skipped without counting as errors.
    if (u.id == 0 || u.width <= 0 || u.height <= 0) continue;
    const int bpp = u.format == PixelFormat::Rgba8 ? 4 : 1;
    Texture& t = TextureOf(u.id);
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    const GLenum format = u.format == PixelFormat::Rgba8 ? GL_RGBA : GL_RED;
    // Storage is made anew only when size or format changes; otherwise earlier contents stay and
    // the upload patches its region. New storage has undefined pixels until regions fill it.
    if (t.width != u.width || t.height != u.height || t.format != u.format) {
      t.width = u.width, t.height = u.height, t.format = u.format;
      glTexImage2D(GL_TEXTURE_2D, 0, u.format == PixelFormat::Rgba8 ? GL_RGBA8 : GL_R8, u.width, u.height, 0, format,
                   GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      if (u.format == PixelFormat::Alpha8) {
        // Coverage: white tinted by the quad's colour, the coverage as alpha.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
      }
    }
    // A region outside the image, or pixels that do not fill it, is refused.
    const bool fits = u.x >= 0 && u.y >= 0 && u.w > 0 && u.h > 0 && u.x + u.w <= u.width && u.y + u.h <= u.height &&
                      u.pixels.size() >= static_cast<std::size_t>(u.w) * static_cast<std::size_t>(u.h) * bpp;
    // A refused region adds to the error count and leaves the texture's storage as it is. For
    // example, w = 64 at x = 200 in an image 256 wide ends at 264 and is refused.
    if (fits)
      glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.w, u.h, format, GL_UNSIGNED_BYTE, u.pixels.data());
    else
      ++stats_.errors;
  }
}

// Gives each target image a colour texture, a depth buffer and a framebuffer, and leaves those of
// the right size alone. It must run before PlaceView, which reads the size and framebuffer, and
// before FillOverlay, which takes a framebuffer as the sign of a picture stored bottom up.
void GlRenderer::PrepareTargets(const Frame& frame) {
  for (const TargetImage& target : frame.targets) {
    Texture& t = TextureOf(target.id);
    if (t.framebuffer && t.width == target.width && t.height == target.height) continue;
    if (!t.id) glGenTextures(1, &t.id);
    t.width = std::max(1, target.width), t.height = std::max(1, target.height), t.format = PixelFormat::Rgba8;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!t.framebuffer) glGenFramebuffers(1, &t.framebuffer);
    // A renderbuffer suffices for depth, as it is tested against but not sampled.
    if (!t.depth) glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) ++stats_.errors;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

// The items in drawing order, by their runs' kinds: opaque runs first, then the translucent
// ones (glow, see-through colours), each of one shape and program.
void GlRenderer::SortItems(const Frame& frame) {
  // Sorts indices into order_ and leaves the frame untouched. keys_ and distance_ stay indexed by
  // item, and AddPass reads both order_ and keys_ afterwards, so this has to run once before the
  // first pass.
  const auto& items = frame.meshes;
  keys_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MeshItem& m = items[i];
    // The small margin under 1 keeps a colour that missed full alpha by rounding among the solid
    // items.
    const bool translucent = m.surface == MeshSurface::Glow || m.color.a < 0.999f;
    // The key packs what splits a run, weightiest first. Grass (program 1) in shape 2 that casts
    // no shadow gets 0 + 32 + 8 + 2 = 42; a shadow-casting glow item (program 2) in shape 0 gets
    // 64 + 0 + 16 + 0 = 80 and sorts after it.
    keys_[i] = static_cast<int>(translucent) * kTranslucentKey + static_cast<int>(!m.castsShadow) * 32 +
               SceneProgram(m.surface) * 8 + static_cast<int>(m.shape);
  }
  // Within a run, nearest the main view first, so the rasterizer's depth test skips what is
  // hidden behind it; the ground (which casts nothing) comes after what stands on it.
  Vector3 eye;
  // Target 0 is the screen; with several such cameras the last one sets the eye. Views into images
  // share this order, so for them it is only a hint.
  for (const CameraView& v : frame.cameras)
    if (v.target == 0) eye = v.position;
  distance_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Elements 12 to 14 hold the matrix's translation, the item's position. Squared distances
    // order the same way as distances and spare the square root.
    const float* m = items[i].model.m;
    distance_[i] = (Vector3{m[12], m[13], m[14]} - eye).squaredMagnitude();
  }
  order_.resize(items.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // The key is compared first, so distance orders items only within one kind; blended items of
  // different shape or program are not sorted against one another.
  std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (keys_[a] != keys_[b]) return keys_[a] < keys_[b];
    return keys_[a] >= kTranslucentKey ? distance_[a] > distance_[b] : distance_[a] < distance_[b];  // see-through: far first
  });
}

// A pass's instances appended to the instance data, in runs: the items in drawing order
// (only the solid casters for the sun's pass) less those wholly outside `clip`'s volume, which
// the rasterizer would clip away after their vertices had been shaded.
void GlRenderer::AddPass(const Frame& frame, const Matrix4& clip, bool casters, std::vector<Batch>* out) {
  // Only the batch list is emptied. instanceData_ keeps the earlier passes' instances, because all
  // passes share one upload; Draw clears it once per frame.
  out->clear();
  for (std::uint32_t i : order_) {
    const MeshItem& m = frame.meshes[i];
    const bool translucent = keys_[i] >= kTranslucentKey;
    if (casters && (translucent || !m.castsShadow)) continue;
    if (OutsideClipVolume(clip * m.model)) continue;
    // The new instance's index, taken before the array grows: 42 floats already stored give n = 2.
    // The data pointer is fetched after the resize, which may move the storage.
    const GLint n = static_cast<GLint>(instanceData_.size() / kInstanceFloats);
    instanceData_.resize(instanceData_.size() + kInstanceFloats);
    float* data = instanceData_.data() + static_cast<std::size_t>(n) * kInstanceFloats;
    std::memcpy(data, m.model.m, sizeof(m.model.m));
    data[16] = m.color.r, data[17] = m.color.g, data[18] = m.color.b, data[19] = m.color.a;
    data[20] = static_cast<float>(m.surface);
    const int program = SceneProgram(m.surface);
    const Batch* last = out->empty() ? nullptr : &out->back();
    // A run goes on while shape, program, translucency and shadow casting stay the same. Items
    // skipped above do not break it, since they leave no gap in the instance data. A new batch
    // starts with count 0 and the shared increment below makes it 1.
    if (!last || last->shape != m.shape || last->program != program || last->translucent != translucent ||
        last->casts != m.castsShadow)
      out->push_back({m.shape, program, translucent, m.castsShadow, n, 0});
    ++out->back().count;
  }
}

// The buffer grows to at least double, so slowly rising counts do not reallocate each frame: with
// room for 1000 bytes, a need of 1200 allocates 2000 and a need of 3000 allocates 3000. An empty
// frame uploads nothing.
void GlRenderer::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const std::size_t bytes = instanceData_.size() * sizeof(float);
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
}

void GlRenderer::DrawBatch(const Batch& b) {
  // Draws one run with whatever program the caller has in use. OpenGL 3.3 has no draw call for
  // instances with a first instance, so the attribute pointers are moved instead: a batch with
  // first = 3 starts at byte 3 * 84 = 252.
  const Shape& shape = shapes_[static_cast<int>(b.shape)];
  glBindVertexArray(shape.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const std::size_t base = static_cast<std::size_t>(b.first) * kInstanceFloats * sizeof(float);
  constexpr GLsizei stride = kInstanceFloats * sizeof(float);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + c * 16));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 64));
  glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 80));
  glDrawArraysInstanced(GL_TRIANGLES, 0, shape.vertices, b.count);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<std::int64_t>(shape.vertices / 3) * b.count;
}

// The sun's view over the ground the main camera looks at.
Matrix4 GlRenderer::LightMatrix(const Frame& frame) const {
  // Centres the sun's view 14 units ahead of the first screen camera, along its direction
  // flattened to the ground, at height 0. A camera at (0, 10, 0) whose flattened direction is (1,
  // 0, 0) gives (14, 0, 0). Without a screen camera the world's origin is used.
  Vector3 focus{0, 0, 0};
  for (const CameraView& v : frame.cameras)
    if (v.target == 0) {
      const Vector3 forward = v.rotation * Vector3::forward();
      focus = v.position + Vector3{forward.x, 0, forward.z}.normalized() * 14.0f;
      focus.y = 0;
      break;
    }
  constexpr float kReach = 36;
  const Vector3 sun = frame.lighting.sunDirection.normalized();
  // An up vector nearly parallel to the sun's direction would leave the rotation around it
  // undetermined, so a sun close to vertical takes the forward axis.
  const Vector3 up = std::abs(sun.y) > 0.95f ? Vector3::forward() : Vector3::up();
  const Quaternion facing = Quaternion::Facing(sun, up);
  // Whole shadow-map texels, so shadows do not shimmer as the camera moves.
  const Matrix4 view = Matrix4::View(focus - sun * 120.0f, facing);
  Matrix4 projection = Matrix4::Orthographic(kReach, kReach, 1, 260);
  // Projects the world's origin and takes off its remainder within a texel, so the origin stays on
  // the texel grid wherever the camera goes. Were a texel 0.001 wide, an origin at 0.3456 would be
  // shifted by 0.0006 to 0.345. Clip space is 2 wide, hence 2 / kShadowSize.
  const Vector3 snapped = (projection * view).ToWorldPoint(Vector3{0, 0, 0});
  const float texel = 2.0f / kShadowSize;
  projection.m[12] -= std::fmod(snapped.x, texel);
  projection.m[13] -= std::fmod(snapped.y, texel);
  return projection * view;
}

void GlRenderer::DrawShadowMap(const Matrix4& light) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  // glClear obeys the scissor box, and a frame without an overlay ends with the last view's box
  // still on; the map would then be cleared only in part.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(programs_.depth);
  glUniformMatrix4fv(Uniform(programs_.depth, "uLight"), 1, GL_FALSE, light.m);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2, 4);
  for (const Batch& b : shadowBatches_) DrawBatch(b);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::SetSceneUniforms(GLuint p, const Frame& frame, const CameraView& view, const Matrix4& viewProjection,
                                  const Matrix4& light) {
  // glUniform calls act on the program in use, so this comes first. Uniforms belong to one
  // program, which is why DrawView calls this for every scene program.
  glUseProgram(p);
  glUniformMatrix4fv(Uniform(p, "uViewProjection"), 1, GL_FALSE, viewProjection.m);
  glUniformMatrix4fv(Uniform(p, "uLight"), 1, GL_FALSE, light.m);
  const Lighting& l = frame.lighting;
  const Vector3 sun = l.sunDirection.normalized();
  glUniform3f(Uniform(p, "uSunDirection"), sun.x, sun.y, sun.z);
  SetColor3(p, "uSun", l.sun);
  SetColor3(p, "uAmbient", l.ambient);
  SetColor3(p, "uFog", l.fog);
  // A view into an image (the minimap from high above) sees no fog.
  glUniform2f(Uniform(p, "uFogRange"), view.target ? 1e6f : l.fogStart, view.target ? 2e6f : l.fogEnd);
  glUniform3f(Uniform(p, "uEye"), view.position.x, view.position.y, view.position.z);
  glUniform1i(Uniform(p, "uShadows"), l.shadows ? 1 : 0);
}

// Works out where a view lands and its matrix before anything is drawn, because AddPass needs the
// matrix for culling.
void GlRenderer::PlaceView(const Frame& frame, const CameraView& view, ViewPass* out) {
  int width = frame.width, height = frame.height;
  out->framebuffer = 0;
  if (view.target) {
    const Texture& t = TextureOf(view.target);
    // An image without a framebuffer was not prepared as a target; the view is marked as not
    // drawn, and Draw then skips both its pass and its drawing.
    out->drawn = t.framebuffer != 0;
    if (!out->drawn) return;
    out->framebuffer = t.framebuffer;
    width = t.width, height = t.height;
  }
  out->drawn = true;
  // The viewport is in fractions of the target: x = 0.5 and w = 0.25 of 1280 give pixel 640 and a
  // width of 320. At least one pixel each way keeps the aspect ratio below from dividing by zero.
  out->x = static_cast<int>(view.viewport.x * static_cast<float>(width));
  out->y = static_cast<int>(view.viewport.y * static_cast<float>(height));
  out->w = std::max(1, static_cast<int>(view.viewport.w * static_cast<float>(width)));
  out->h = std::max(1, static_cast<int>(view.viewport.h * static_cast<float>(height)));
  const float aspect = static_cast<float>(out->w) / static_cast<float>(out->h);
  const Matrix4 projection = view.orthographic ? Matrix4::Orthographic(view.orthographicSize * aspect,
                                                                       view.orthographicSize, view.nearPlane,
                                                                       view.farPlane)
                                               : Matrix4::Perspective(view.fieldOfView, aspect, view.nearPlane,
                                                                      view.farPlane);
  out->viewProjection = projection * Matrix4::View(view.position, view.rotation);
}

void GlRenderer::DrawView(const Frame& frame, const CameraView& view, const ViewPass& pass, const Matrix4& light) {
  glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
  glViewport(pass.x, pass.y, pass.w, pass.h);
  // The viewport does not limit glClear but the scissor box does, so a view clears its own
  // rectangle and spares others in the same framebuffer.
  glScissor(pass.x, pass.y, pass.w, pass.h);
  glEnable(GL_SCISSOR_TEST);
  // The sky covers whatever the meshes leave, so with a sky only the depth needs clearing.
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(view.sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ++stats_.views;
  // The overlay lies over the screen alone, so views into images get no occluders. They go in
  // after the clear, which would wipe them, and before the meshes they hide. DrawOccluders sets a
  // full-size viewport, so the view's own is put back.
  if (!view.target) {
    DrawOccluders(frame);
    glViewport(pass.x, pass.y, pass.w, pass.h);
  }

  for (GLuint p : programs_.scene) SetSceneUniforms(p, frame, view, pass.viewProjection, light);
  // The units match the sampler numbers set in Init. Unit 0 is left active, where later texture
  // binds expect it.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, ground_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  for (const Batch& b : pass.batches)
    if (!b.translucent) {
      glUseProgram(programs_.scene[b.program]);
      DrawBatch(b);
    }
  // Culling stays off from here on, so see-through meshes show their back faces too.
  glDisable(GL_CULL_FACE);
  if (view.sky) {
    // After the solid meshes, at the far plane: only the pixels nothing covers are shaded.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(programs_.sky);
    SetColor3(programs_.sky, "uHorizon", frame.lighting.fog);
    SetColor3(programs_.sky, "uZenith", Scaled(view.background, 0.85f));
    // No vertex data is bound: the sky program has to place the three corners by itself.
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended items are still tested against the solid depth but write none, so one see-through item
  // does not cut away another drawn after it.
  glDepthMask(GL_FALSE);
  for (const Batch& b : pass.batches)
    if (b.translucent) {
      glUseProgram(programs_.scene[b.program]);
      DrawBatch(b);
    }
  // Must be restored: clearing the depth buffer obeys this mask, and the next view's clear would
  // otherwise leave the old depths.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// The overlay's corners into its buffer, and its runs: quads of one image and one clip, split
// where a quad of one opaque colour starts or ends.
void GlRenderer::FillOverlay(const Frame& frame) {
  const auto& quads = frame.overlay.quads;
  // Emptied before the early return, so that a frame without quads leaves no runs from the last
  // one for DrawOccluders and DrawOverlay to draw.
  overlayRuns_.clear();
  if (quads.empty()) return;
  // Six vertices of 8 floats, 48 floats a quad; a run's first and count are in quads and are
  // multiplied by 6 when drawn.
  overlayData_.resize(quads.size() * 6 * kOverlayFloats);
  float* out = overlayData_.data();
  for (std::size_t n = 0; n < quads.size(); ++n) {
    const OverlayQuad& q = quads[n];
    bool flipped = false;
    if (q.image) {
      auto it = textures_.find(q.image);
      flipped = it != textures_.end() && it->second.framebuffer != 0;  // a view's picture is stored bottom up
    }
    const float cx = (q.x0 + q.x1) / 2, cy = (q.y0 + q.y1) / 2;
    // Degrees to radians; the corners are turned around the quad's centre below. At 90 degrees an
    // offset of (1, 0) becomes (0, 1), which is counterclockwise with y upwards.
    const float a = q.rotation * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    // Corners bottom left, bottom right, top right, top left; v = 0 is the image's top.
    const float px[4] = {q.x0, q.x1, q.x1, q.x0}, py[4] = {q.y0, q.y0, q.y1, q.y1};
    const float pu[4] = {q.u0, q.u1, q.u1, q.u0};
    const float pv[4] = {flipped ? 1 - q.v1 : q.v1, flipped ? 1 - q.v1 : q.v1, flipped ? 1 - q.v0 : q.v0,
                         flipped ? 1 - q.v0 : q.v0};
    // Two triangles sharing the diagonal from bottom left to top right.
    for (int k : {0, 1, 2, 0, 2, 3}) {
      const float dx = px[k] - cx, dy = py[k] - cy;
      out[0] = cx + dx * c - dy * s, out[1] = cy + dx * s + dy * c;
      out[2] = pu[k], out[3] = pv[k];
      out[4] = q.color.r, out[5] = q.color.g, out[6] = q.color.b, out[7] = q.color.a;
      out += kOverlayFloats;
    }
    // A quad with an image does not count as opaque even at full alpha, as its pixels may be
    // see-through.
    const bool opaque = q.image == 0 && q.color.a >= 1;
    // Only neighbours are joined, because later quads must paint over earlier ones: images 5, 5,
    // 0, 5 under one clip make three runs, not two.
    OverlayRun* run = overlayRuns_.empty() ? nullptr : &overlayRuns_.back();
    if (run && run->image == q.image && run->clip == q.clip && run->opaque == opaque)
      ++run->count;
    else
      overlayRuns_.push_back({static_cast<GLint>(n), 1, q.image, q.clip, opaque});
  }
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer_);
  const std::size_t bytes = overlayData_.size() * sizeof(float);
  // Grows as in UploadInstances. The vertex array refers to the buffer by name, so its pointers
  // set in Init outlast new storage.
  if (bytes > overlayCapacity_) {
    overlayCapacity_ = std::max(bytes, overlayCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), overlayData_.data());
}

// Where the interface will be opaque, the screen's view is hidden: the quads go into the depth
// buffer first, at the near plane, so nothing of the view is shaded under them. The picture
// is the same; a software rasterizer is spared those pixels.
void GlRenderer::DrawOccluders(const Frame& frame) {
  // Clipped runs are left out, since their quads would also hide the view outside the clip, where
  // the interface paints nothing.
  bool any = false;
  for (const OverlayRun& run : overlayRuns_) any |= run.opaque && run.clip < 0;
  if (!any) return;
  glViewport(0, 0, frame.width, frame.height);
  // Only depth is to be written. The depth test is switched on although it lets everything pass,
  // because GL writes no depth while the test is off.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glUseProgram(programs_.flat);
  glUniform2f(Uniform(programs_.flat, "uScreen"), static_cast<float>(frame.width), static_cast<float>(frame.height));
  glBindVertexArray(overlayVao_);
  for (const OverlayRun& run : overlayRuns_)
    if (run.opaque && run.clip < 0) {
      glDrawArrays(GL_TRIANGLES, run.first * 6, run.count * 6);
      ++stats_.drawCalls;
      stats_.triangles += static_cast<std::int64_t>(run.count) * 2;
    }
  // DrawView's meshes count on both settings: without the colour mask back on, the view would stay
  // unpainted.
  glDepthFunc(GL_LESS);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlRenderer::DrawOverlay(const Frame& frame) {
  if (overlayRuns_.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, frame.width, frame.height);
  // The quads paint in list order, so depth plays no part here; the occluders' near-plane depths
  // could otherwise reject them.
  glDisable(GL_DEPTH_TEST);
  // Colour blends as usual while alpha adds up coverage: half-transparent over a solid pixel gives
  // 0.5 + 1 * 0.5 = 1, where the plain factors would give 0.75 and make the window's picture
  // partly see-through.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (GLuint p : {programs_.overlay, programs_.flat}) {
    glUseProgram(p);
    glUniform2f(Uniform(p, "uScreen"), static_cast<float>(frame.width), static_cast<float>(frame.height));
  }
  glBindVertexArray(overlayVao_);
  glActiveTexture(GL_TEXTURE0);
  const auto& clips = frame.overlay.clips;
  for (const OverlayRun& run : overlayRuns_) {
    if (run.image) {
      auto it = textures_.find(run.image);
      glUseProgram(programs_.overlay);
      glBindTexture(GL_TEXTURE_2D, it != textures_.end() ? it->second.id : white_);
    } else {
      glUseProgram(programs_.flat);
    }
    if (run.opaque)
      glDisable(GL_BLEND);  // the same pixels as blending at full alpha, without reading what is under them
    else
      glEnable(GL_BLEND);
    // A negative index, or one past the list, draws unclipped. Sizes are held at 0 or more, as
    // glScissor rejects negative ones; an inverted clip therefore shows nothing.
    if (run.clip >= 0 && static_cast<std::size_t>(run.clip) < clips.size()) {
      const OverlayClip& c = clips[static_cast<std::size_t>(run.clip)];
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(c.x0), static_cast<GLint>(c.y0), std::max(0, static_cast<GLint>(c.x1 - c.x0)),
                std::max(0, static_cast<GLint>(c.y1 - c.y0)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, run.first * 6, run.count * 6);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<std::int64_t>(run.count) * 2;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

// Draws a whole frame and hands it to the swap function. The order matters: textures before views,
// passes before the upload, views before the overlay that may show them, and releases, capture and
// swap last.
void GlRenderer::Draw(const Frame& frame) {
  // Reset first, because the uploads and targets below already count errors.
  stats_ = {};
  ApplyUploads(frame);
  PrepareTargets(frame);
  // Every pass's instances go into the buffer at once, before anything is drawn from it.
  SortItems(frame);
  instanceData_.clear();
  const Matrix4 light = LightMatrix(frame);
  const bool shadows = frame.lighting.shadows && !frame.cameras.empty();
  if (shadows) AddPass(frame, light, true, &shadowBatches_);
  // Resized rather than rebuilt, so the views' batch lists keep their memory between frames.
  views_.resize(frame.cameras.size());
  for (std::size_t i = 0; i < frame.cameras.size(); ++i) {
    PlaceView(frame, frame.cameras[i], &views_[i]);
    if (views_[i].drawn) AddPass(frame, views_[i].viewProjection, false, &views_[i].batches);
  }
  UploadInstances();
  FillOverlay(frame);
  stats_.meshItems = static_cast<int>(frame.meshes.size());
  stats_.overlayQuads = static_cast<int>(frame.overlay.quads.size());
  glFrontFace(GL_CW);  // the engine's frame is left-handed: outward faces turn clockwise on screen
  glCullFace(GL_BACK);
  if (shadows) DrawShadowMap(light);
  bool screenDrawn = false;
  for (std::size_t i = 0; i < frame.cameras.size(); ++i) {
    const CameraView& view = frame.cameras[i];
    if (!views_[i].drawn) continue;
    DrawView(frame, view, views_[i], light);
    screenDrawn |= view.target == 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The scissor box may still be that of a view into an image, so it goes off before the whole
  // window is cleared.
  if (!screenDrawn) {
    // No view of the screen: a plain background for the interface.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.width, frame.height);
    glClearColor(0.08f, 0.09f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  DrawOverlay(frame);
  // Released after drawing, so an image can still be shown in the same frame that gives it up.
  // Unknown ids are passed over.
  for (ImageId id : frame.releases) {
    auto it = textures_.find(id);
    if (it == textures_.end()) continue;
    glDeleteTextures(1, &it->second.id);
    if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
    if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
    textures_.erase(it);
  }
  // Counts colour pixels of the images in the table after the releases; mipmaps, depth buffers and
  // the renderer's own textures are not included.
  for (const auto& [id, t] : textures_) stats_.textureBytes += static_cast<std::size_t>(t.width) * t.height * (t.format == PixelFormat::Rgba8 ? 4 : 1);
  // Read before the swap, after which the back buffer's contents are undefined.
  if (frame.capture) {
    captured_.width = frame.width, captured_.height = frame.height;
    captured_.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, captured_.rgba.data());
    // GL reads bottom up; pictures run from the top.
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    std::vector<std::uint8_t> line(row);
    // Swaps rows from the outside in: with 5 rows, 0 with 4 and 1 with 3, while the middle one
    // stays put.
    for (int y = 0; y < frame.height / 2; ++y) {
      std::uint8_t* a = captured_.rgba.data() + static_cast<std::size_t>(y) * row;
      std::uint8_t* b = captured_.rgba.data() + static_cast<std::size_t>(frame.height - 1 - y) * row;
      std::memcpy(line.data(), a, row), std::memcpy(a, b, row), std::memcpy(b, line.data(), row);
    }
    // The window's alpha is a by-product of blending, so the picture is made fully opaque.
    for (std::size_t i = 3; i < captured_.rgba.size(); i += 4) captured_.rgba[i] = 255;
    hasCapture_ = true;
  }
  while (glGetError() != GL_NO_ERROR) ++stats_.errors;
  if (swap_) swap_();
}

// Copies out the picture of the latest frame drawn with `capture` set, not of the latest frame. It
// reads nothing from GL, and the picture stays available until another capture replaces it.
bool GlRenderer::ReadPixels(Picture* out, std::string* why) {
  if (!hasCapture_) {
    if (why) *why = "no frame was drawn for a picture";
    return false;
  }
  *out = captured_;
  return true;
}

}  // namespace brakmoor
