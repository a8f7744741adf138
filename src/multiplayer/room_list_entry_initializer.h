#pragma once
// The rows of the menu's room lists: a room of the custom room list (children "RoomNameText",
// "PlayerModeText", "RoomPlayersText", "MapImage"), and a member of the room panel (children
// "Number background" holding "PlayerActorText", and "PlayerNameText").

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

class RoomListEntryInitializer : public Component {
 public:
  Ref<Label> RoomName, PlayerMode, RoomPlayer;
  Ref<Image> MapImage;

  // The map name is taken and not shown: the row keeps its template's picture.
  void Initialize(const std::string& roomName, const std::string& playerMode, std::int32_t player,
                  std::int32_t maxPlayer, const std::string& mapName) {
    (void)mapName;
    if (RoomName) RoomName->text = roomName;
    if (PlayerMode) PlayerMode->text = playerMode;
    if (RoomPlayer) RoomPlayer->text = std::to_string(player) + " / " + std::to_string(maxPlayer);
  }
};

class PlayerListEntryInitializer : public Component {
 public:
  Ref<Label> actorNumber, playerName;

  void Initialize(std::int32_t number, const std::string& name) {
    if (actorNumber) actorNumber->text = std::to_string(number);
    if (playerName) playerName->text = name;
  }
};

}  // namespace brakmoor
