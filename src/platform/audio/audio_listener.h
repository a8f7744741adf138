#pragma once
// Where the player hears the world from: the first active listener (usually on the main
// camera). Without one, sources placed in the world play as is.

#include "platform/component.h"

namespace brakmoor {

class AudioListener : public Component {};

}  // namespace brakmoor
