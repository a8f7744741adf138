#pragma once
// The game's images, made in code: every sprite name the scenes use (rifles by their names,
// the bazooka, characters, consumables, currencies, the logo, chapter and map cards, medals
// and stars, the interface's frames and bars). Each family has its own drawing, and each
// member its own look, so a player can tell them apart.

#include <optional>
#include <string_view>

#include "platform/image/bitmap.h"

namespace brakmoor {

// None for a name without an image.
std::optional<Bitmap> GameSpriteArt(std::string_view name);

}  // namespace brakmoor
