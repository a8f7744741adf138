#include "multiplayer/chat_controller.h"

#include "platform/game_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void FriendListInitializer::InitializeDisplayName(const std::string& playerName) {
  if (DisplayName) DisplayName->text = playerName;
}
void FriendListInitializer::InitializeOnlineStatus(bool activation) {
  if (Join) Join->SetActive(activation);
}

void ChatFriendListInitializer::InitializeDisplayName(const std::string& displayName) {
  if (DisplayName) DisplayName->text = displayName;
}
void ChatFriendListInitializer::InitializeOnlineStatus(bool activate) {
  if (onlineStatus) onlineStatus->SetActive(activate);
}

}  // namespace brakmoor
