// The main menu scene. For now an empty stand-in that later menu work fills.

#include "platform/world.h"
#include "scenes/scenes.h"

namespace brakmoor {

void BuildMainMenuScene(World& world) { world.CreateObject("MainMenu"); }

}  // namespace brakmoor
