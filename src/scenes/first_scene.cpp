// The first scene: the state hub. Version check and sign-in join it as they are built.

#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"

namespace brakmoor {

void BuildFirstScene(World& world) {
  GameObject& hub = world.CreateObject("GameManager");
  hub.AddComponent<GameManager>();
}

}  // namespace brakmoor
