// RoomController: the room invitations received, which the chat component shows.

#include "multiplayer/menu_host.h"
#include "multiplayer/room_controller.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace brakmoor {

// An unknown sender is ignored, so declining twice does no harm. The row is destroyed before its
// entry goes, since the entry holds the handle to it.
void RoomController::DeclineRoomInvitation(std::string sender) {
  auto it = invitationEntries.find(sender);
  if (it == invitationEntries.end()) return;
  if (it->second) world().Destroy(*it->second);
  invitationEntries.erase(it);
}

void RoomController::ClearRoomInvitation() {
  if (inventorySfx) inventorySfx->InsideUI();
  for (auto& [sender, row] : invitationEntries)
    if (row) world().Destroy(*row);
  invitationEntries.clear();
}

// Join's click actions are cleared along with the name, because actions are added to a button and
// would otherwise pile up: the next invitation's Join would still run this one's action.
void RoomController::DeactivateRoomInvitation() {
  SceneObject* popup = RoomInvitationObject.get();
  if (!popup) return;
  popup->SetActive(false);
  if (InvitedPlayerText) InvitedPlayerText->text.clear();
  if (Transform* join = popup->transform().Find("Join"))
    if (auto* button = join->sceneObject().FindComponent<Button>()) button->clickActions.Clear();
}

}  // namespace brakmoor
