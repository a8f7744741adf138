#include "scenes/scenes.h"

#include "platform/catalog.h"

namespace brakmoor {

void RegisterScenes(Catalog& catalog) {
  catalog.AddScene(kFirstScene, 0, BuildFirstScene);
  catalog.AddScene(kMainMenuScene, 1, BuildMainMenuScene);
  catalog.AddScene(kArenaScene, -1, BuildArenaScene);
  RegisterPlayerTemplates(catalog);
  RegisterProjectileTemplates(catalog);
}

}  // namespace brakmoor
