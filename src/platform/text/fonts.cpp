/*
 * Opens the regular and bold faces through SDL_ttf and keeps one handle per pixel size and weight
 * until the object is destroyed. Open checks the files, starts the library and loads both faces
 * once, so a failure comes back as null with a message.
 */
#include "platform/text/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>

namespace brakmoor {

std::unique_ptr<Fonts> Fonts::Open(const std::filesystem::path& folder, std::string* error) {
  std::unique_ptr<Fonts> f(new Fonts());
  f->regular_ = folder / "DejaVuSans.ttf";
  f->bold_ = folder / "DejaVuSans-Bold.ttf";
  for (const auto& path : {f->regular_, f->bold_})
    if (!std::ifstream(path, std::ios::binary)) {
      if (error) *error = "the interface font " + path.string() + " is missing (install fonts-dejavu-core)";
      return nullptr;
    }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("cannot start the font renderer: ") + TTF_GetError();
    return nullptr;
  }
  // Opening one size proves the files are fonts.
  if (!f->At(16, false) || !f->At(16, true)) {
    if (error) *error = std::string("cannot read the interface font: ") + TTF_GetError();
    return nullptr;
  }
  return f;
}

Fonts::~Fonts() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
}

_TTF_Font* Fonts::At(int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 4, 256);
  auto [it, added] = open_.try_emplace({pixelSize, bold}, nullptr);
  if (added) {
    // A failed open leaves null in the map, so that size and weight is not tried again and callers
    // must check the result.
    it->second = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
    if (it->second) TTF_SetFontHinting(it->second, TTF_HINTING_LIGHT);
  }
  return it->second;
}

}  // namespace brakmoor
