#pragma once
// The interface's typeface, through SDL_ttf: DejaVu Sans, regular and bold, opened once and
// kept per pixel size. A missing font file is an error at start, never blank text.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

struct _TTF_Font;

namespace brakmoor {

class Fonts {
 public:
  // Where Debian's fonts-dejavu-core puts the files.
  static constexpr const char* kDefaultFolder = "/usr/share/fonts/truetype/dejavu";
  // Null, with `error` saying which file is missing or unreadable, when the fonts cannot be used.
  static std::unique_ptr<Fonts> Open(const std::filesystem::path& folder, std::string* error);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The font at a pixel size (clamped to 4..256).
  _TTF_Font* At(int pixelSize, bool bold);

 private:
  Fonts() = default;
  std::filesystem::path regular_, bold_;
  std::map<std::pair<int, bool>, _TTF_Font*> open_;
};

}  // namespace brakmoor
