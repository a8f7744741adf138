#include "scenes/scenes.h"

#include "platform/catalog.h"
#include "scenes/enemy_templates.h"
#include "scenes/level_scene.h"
#include "scenes/main_menu_parts.h"

namespace brakmoor {

void RegisterScenes(Catalog& catalog) {
  catalog.AddScene(kFirstScene, 0, BuildFirstScene);
  catalog.AddScene(kMainMenuScene, 1, BuildMainMenuScene);
  RegisterMenuTemplates(catalog);
  catalog.AddScene(kArenaScene, -1, BuildArenaScene);
  // The pre-match lobby and the match, loaded for a room by its host.
  catalog.AddScene("PlayersLobby", -1, BuildPlayersLobbyScene);
  RegisterLobbyTemplates(catalog);
  catalog.AddScene("PlayerRoom", -1, BuildPlayerRoomScene);
  RegisterMatchTemplates(catalog);
  // The results of a member's match, loaded by the member itself once out of the room.
  catalog.AddScene("PlayerGameplayCollection", -1, BuildResultsScene);
  RegisterResultTemplates(catalog);
  RegisterPlayerTemplates(catalog);
  RegisterProjectileTemplates(catalog);
  RegisterEnemyTemplates(catalog);
  RegisterLevelScenes(catalog);
}

}  // namespace brakmoor
