/*
 * Holds the GLSL sources of the renderer and turns them into linked programs. BuildPrograms goes
 * from the three scene variants to the flat overlay, and each step runs only when the one before
 * it gave a nonzero handle. Link compiles a vertex and a fragment source through Compile and
 * returns a program, or 0 with the log in the error string. The sources share attribute locations
 * and in/out names, so a change to one must be carried into its partners.
 */
#include "platform/window/gl_shaders.h"

#include <string>
#include <vector>

namespace brakmoor {

namespace {

// Per vertex: position, normal. Per instance: the model matrix (four columns), the colour,
// the surface kind.
constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aSurface;
uniform mat4 uViewProjection;
uniform mat4 uLight;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
flat out int vSurface;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // The normal through the inverse of the model's scale.
  vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
  vWorld = world.xyz;
  vColor = aColor;
  vSurface = int(aSurface + 0.5);
  vLight = uLight * world;
  gl_Position = uViewProjection * world;
}
)";

// uSunDirection points the way the light travels, hence the minus sign in the dot product.
// Light-space positions go from -1..1 to 0..1 before the lookup, and a point outside the map keeps
// its full light. Taking 0.002 off the depth keeps a surface from shadowing itself through
// rounding. Ground texels are scaled by 1.6, so 0.625 leaves the colour unchanged. With a fog
// range of 50 to 150, a point 100 away is half fog; the two ends must differ, as their difference
// is the divisor.
constexpr const char* kSceneFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
flat in int vSurface;
uniform vec3 uSunDirection;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uFog;
uniform vec2 uFogRange;
uniform vec3 uEye;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

// Built three times: for plain surfaces (SURFACE 0), for the ground's (1: dirt, grass and
// concrete, a texture each that brightens and darkens the colour, one 4 m tile each) and for
// glow (2: the colour as it is, unlit). A software rasterizer runs both sides of a branch, so
// what a surface does not need is left out of its program rather than skipped in it.
#if SURFACE == 1
uniform sampler2DArray uGround;
#endif
void main() {
#if SURFACE == 2
  fragColor = vColor;
  return;
#endif
  vec3 n = normalize(vNormal);
  float lit = max(dot(n, -uSunDirection), 0.0);
  if (uShadows != 0 && lit > 0.0) {
    vec3 l = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (l.x > 0.0 && l.x < 1.0 && l.y > 0.0 && l.y < 1.0 && l.z < 1.0)
      lit *= texture(uShadowMap, vec3(l.xy, l.z - 0.002));
  }
#if SURFACE == 1
  vec3 base = vColor.rgb * (texture(uGround, vec3(vWorld.xz * 0.25, float(vSurface - 1))).r * 1.6);
#else
  vec3 base = vColor.rgb;
#endif
  vec3 color = base * (uAmbient + uSun * lit);
  float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(color, uFog, fog), vColor.a);
}
)";

// Positions and model columns sit at the same locations as in kSceneVertex, so one vertex and
// instance layout can feed both. uLight must match the scene pass, or its lookups miss the stored
// depths.
constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLight;
void main() { gl_Position = uLight * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0); }
)";

constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// One triangle that covers the view; the gradient runs from the horizon colour up.
constexpr const char* kSkyVertex = R"(#version 330 core
out float vHeight;
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
  vHeight = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The triangle's corners carry heights 0, 0 and 2, so the part inside the view runs from 0 at the
// bottom edge to 1 at the top.
constexpr const char* kSkyFragment = R"(#version 330 core
in float vHeight;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uHorizon, uZenith, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

// At the near plane: where the interface is opaque it also keeps the view behind it from
// being shaded (see GlRenderer::DrawOccluders).
constexpr const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, -1.0, 1.0);
}
)";

constexpr const char* kOverlayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv) * vColor; }
)";

// A quad of one colour samples nothing.
constexpr const char* kFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // An empty log gives length 0; one zeroed char is still allocated, so text.data() reads as an
    // empty string.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(s, length, nullptr, text.data());
    if (error) *error = text.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vertex, const char* fragment, std::string* error) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only flagged by glDeleteShader and goes when its program does, so both
  // can be released before the link result is known.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::vector<char> text(1024);
    glGetProgramInfoLog(p, static_cast<GLsizei>(text.size()), nullptr, text.data());
    if (error) *error = text.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The scene's fragment program for one kind of surface (see kSceneFragment).
std::string SceneFragment(int surface) {
  // GLSL wants #version ahead of any other directive, so the define goes in just after the first
  // newline.
  std::string source = kSceneFragment;
  source.insert(source.find('\n') + 1, "#define SURFACE " + std::to_string(surface) + "\n");
  return source;
}

}  // namespace

// Expects every handle in `out` to be 0, as in a new GlPrograms: a skipped step leaves its field
// untouched, and the last handle alone decides success. If scene[1] fails, nothing after it is
// tried, `error` keeps that message and DeletePrograms releases scene[0].
bool BuildPrograms(GlPrograms* out, std::string* error) {
  for (int s = 0; s < 3 && (s == 0 || out->scene[s - 1]); ++s)
    out->scene[s] = Link(kSceneVertex, SceneFragment(s).c_str(), error);
  if (out->scene[2]) out->depth = Link(kDepthVertex, kDepthFragment, error);
  if (out->depth) out->sky = Link(kSkyVertex, kSkyFragment, error);
  if (out->sky) out->overlay = Link(kOverlayVertex, kOverlayFragment, error);
  if (out->overlay) out->flat = Link(kOverlayVertex, kFlatFragment, error);
  if (!out->flat) {
    DeletePrograms(*out);
    return false;
  }
  return true;
}

// Zeroes each handle after its release, so a second call does nothing.
void DeletePrograms(GlPrograms& p) {
  for (GLuint* id : {&p.scene[0], &p.scene[1], &p.scene[2], &p.depth, &p.sky, &p.overlay, &p.flat}) {
    if (*id) glDeleteProgram(*id);
    *id = 0;
  }
}

}  // namespace brakmoor
