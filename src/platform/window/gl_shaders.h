#pragma once
// The renderer's shader programs, compiled from the sources in gl_shaders.cpp.

#include <epoxy/gl.h>

#include <string>

namespace brakmoor {

struct GlPrograms {
  // Meshes by surface (SceneProgram): plain ones and the ground lit by sun and ambient, with
  // fog and shadow, the ground textured; glow unlit.
  GLuint scene[3] = {};
  GLuint depth = 0;   // the shadow map from the sun
  GLuint sky = 0;     // the sky gradient behind a view
  GLuint overlay = 0; // the interface's quads with an image (sprites, glyphs, views)
  GLuint flat = 0;    // the interface's quads of one colour
};

// False, with the compiler's words, when a program does not build.
bool BuildPrograms(GlPrograms* out, std::string* error);
void DeletePrograms(GlPrograms& programs);

}  // namespace brakmoor
