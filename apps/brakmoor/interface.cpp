/*
 * Opens the fonts, then builds the interface writer on them and installs it on the device; without
 * fonts the device is left untouched.
 */
#include "interface.h"

#include "platform/text/fonts.h"
#include "scenes/sprite_art.h"

namespace brakmoor::cli {

std::unique_ptr<InterfaceWriter> StartInterface(Device& device, std::string* error) {
  auto fonts = Fonts::Open(Fonts::kDefaultFolder, error);
  if (!fonts) return nullptr;
  auto writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
  writer->Install(device);
  return writer;
}

}  // namespace brakmoor::cli
