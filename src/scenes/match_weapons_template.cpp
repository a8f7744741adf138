// The weapons and controls of a match avatar.

#include "multiplayer/player_room_manager.h"
#include "platform/catalog.h"
#include "platform/device.h"
#include "platform/ui/button.h"
#include "scenes/match_avatar.h"

namespace brakmoor {

void AddMatchWeapons(MatchAvatarParts& parts) {
  parts.leave->clickActions.Add([] {
    if (PlayerRoomManager* manager = PlayerRoomManager::Instance()) manager->LeaveRoom();
  });
}

void RegisterMatchProjectileTemplates(Catalog&) {}

}  // namespace brakmoor
