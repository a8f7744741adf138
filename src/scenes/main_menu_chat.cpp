// The chat side of the main menu: the invite panel opened from the room panel, and the rows
// of the message screen, the invite panel and the invitations received.

#include "menu/player_inventory_ui.h"
#include "multiplayer/chat_controller.h"
#include "multiplayer/room_controller.h"
#include "platform/catalog.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"

namespace brakmoor::menu_scene {

using ui::Place;

void BuildInvitePanel(Context& c) {
  ChatController& chat = *c.ui.sceneObject().FindComponent<ChatController>();
  if (SceneObject* room = c.roomController.InsideRoomPanel.get())
    BindClick(ui::ButtonWith(*room, "InviteFriendButton", "INVITE FRIENDS", Place::At({540, 360}, {280, 64})), chat,
              "InviteFriendTabActive");
  SceneObject& panel =
      ui::Panel(c.canvas, "friendListPanel", Place::At({160, 40}, {760, 700}), {0.1f, 0.12f, 0.1f, 0.97f});
  ui::Text(panel, "Title", "INVITE FRIENDS", Place::At({0, 310}, {600, 60}), 34);
  chat.inviteFriendContent =
      Ref<SceneObject>(ListContent(panel, "inviteFriendContent", Place{{0, 0}, {1, 0.85f}, {-40, -20}, {0, 10}}, 70));
  chat.inviteRowTemplate = "InviteRow";
  chat.InviteNotice = Ref<Label>(ui::Text(panel, "InviteNotice", "", Place::At({0, -320}, {740, 56}), 20));
  BindClick(ui::ButtonWith(panel, "CloseButton", "X", Place::At({330, 310}, {70, 60})), chat,
            "CloseFriendListPanel");
  chat.friendListPanel = Ref<SceneObject>(panel);
  panel.SetActive(false);
}

void RegisterChatTemplates(Catalog& catalog) {
  catalog.AddTemplate("MessageRow", [](World& w) -> SceneObject& {
    SceneObject& row = w.CreateObject("MessageRow");
    row.Attach<UiRect>().sizeOverAnchors = {1040, 48};
    // Messages read from the left, as a conversation does.
    ui::Text(row, "Text", "", Place{{0, 0}, {1, 1}, {-20, 0}, {0, 0}}, 24).alignment = TextAlign::MiddleLeft;
    return row;
  });
  // A friend to invite: the name, and the button shown while the friend is online.
  catalog.AddTemplate("InviteRow", [](World& w) -> SceneObject& {
    SceneObject& row = w.CreateObject("InviteRow");
    row.Attach<UiRect>().sizeOverAnchors = {700, 64};
    row.Attach<Image>().color = {0.18f, 0.22f, 0.18f, 1};
    auto& init = row.Attach<FriendListInitializer>();
    init.DisplayName = Ref<Label>(ui::Text(row, "DisplayName", "", Place{{0, 0}, {0.7f, 1}, {0, 0}, {0, 0}}, 26));
    Button& invite = ui::ButtonWith(row, "Invite", "INVITE", Place{{0.72f, 0.1f}, {0.98f, 0.9f}, {0, 0}, {0, 0}});
    init.Join = Ref<SceneObject>(invite.sceneObject());
    return row;
  });
  // An invitation received: who sent it, join, decline.
  catalog.AddTemplate("RoomInvitationRow", [](World& w) -> SceneObject& {
    SceneObject& row = w.CreateObject("RoomInvitationRow");
    row.Attach<UiRect>().sizeOverAnchors = {700, 64};
    row.Attach<Image>().color = {0.18f, 0.22f, 0.18f, 1};
    auto& init = row.Attach<RoomInvitationInitializer>();
    init.DisplayName = Ref<Label>(ui::Text(row, "DisplayName", "", Place{{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}}, 26));
    ui::ButtonWith(row, "JoinRoom", "JOIN", Place{{0.52f, 0.1f}, {0.74f, 0.9f}, {0, 0}, {0, 0}});
    ui::ButtonWith(row, "CancelRequest", "X", Place{{0.76f, 0.1f}, {0.98f, 0.9f}, {0, 0}, {0, 0}});
    return row;
  });
}

}  // namespace brakmoor::menu_scene
