/*
 * Writes a picture as an 8-bit RGBA PNG through libpng. The data goes to a ".part" file beside the
 * target, which is renamed once it is complete, so a failed write doesn't leave half a picture
 * under the requested name.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/render/renderer.h"

namespace brakmoor {

bool WritePng(const Picture& picture, const std::string& path, std::string* error) {
  // The size must match exactly, since the row loop below steps through the buffer by width * 4
  // bytes.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
    if (error) *error = "the picture is empty";
    return false;
  }
  const std::string temporary = path + ".part";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temporary.c_str(), "wb"), &std::fclose);
  if (!file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = "out of memory";
    return false;
  }
  // libpng reports errors by jumping back here, so any failing call below ends in this branch. The
  // file is closed before it is removed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    file.reset();
    std::remove(temporary.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, picture.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes and can fail, so its result counts before the rename.
  // release() hands the file over, so the pointer doesn't close it a second time.
  if (std::fclose(file.release()) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace brakmoor
