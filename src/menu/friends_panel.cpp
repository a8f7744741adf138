// The friend and message panels and the display name: friend-list requests, the friend rows
// and chat rows (kept on the chat controller, where presence updates reach them), choosing a
// chat partner, adding a friend, the friend panel's two sub-lists, and the name popup.

#include <algorithm>

#include "menu/menu_internal.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/chat_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

using P = PlayerInventoryUI;

// What a friend-list result is for.
enum class FriendsFor { FriendPanel, MessagePanel, ChatService };

// One request serves three uses. Each answer first adds new names to `friends`; the chat service
// stops there, while the two panels also replace `_friends` and build their rows from it. The
// callbacks hold a Ref and test it, because the menu may be gone when the answer comes.
void RequestFriends(P& ui, FriendsFor use) {
  BackendClient* backend = ui.device().FindSubsystem<BackendClient>();
  if (!backend) return ui.log().Error("Friends: no backend");
  Ref<P> self(ui);
  backend->ReadFriendList(
      FriendListRequest{.excludeOtherNetworkFriends = true},
      [self, use](const FriendListResult& result) {
        P* ui = self.get();
        if (!ui) return;
        // Names already in the list are skipped, so asking again does not add a friend twice.
        for (const FriendInfo& f : result.friends)
          if (std::find(ui->friends.begin(), ui->friends.end(), f.profileDisplayName) == ui->friends.end())
            ui->friends.push_back(f.profileDisplayName);
        if (use == FriendsFor::ChatService) return;
        ui->_friends = result.friends;
        if (use == FriendsFor::FriendPanel)
          ui->DisplayFriends(ui->_friends);
        else
          ui->DisplayChatFriends(ui->_friends);
      },
      [self](const BackendError& e) {
        if (self) self->OnError(e);
      },
      &ui);
}

// A row from a template under a container, at scale 1; its button runs `click`.
SceneObject* MakeRow(P& ui, const std::string& templateName, const Ref<SceneObject>& content,
                    std::function<void(P&)> click) {
  // A null return means the template gave no object; callers then leave the friend out of their
  // map, so the next list tries that row again.
  SceneObject* row = ui.world().Spawn(templateName);
  if (!row) return nullptr;
  if (content) {
    row->transform().SetParent(&content->transform(), false);
    menu::PlaceInList(*row, *content);
  }
  // The scale is set after the row has its parent, so nothing done while placing it decides its
  // final local scale.
  row->transform().SetLocalScale({1, 1, 1});
  if (auto* button = row->FindComponent<Button>()) {
    Ref<P> self(ui);
    // The row's button may outlive the menu, so the click looks the menu up through the Ref and
    // does nothing once it is gone.
    button->clickActions.Add([self, click = std::move(click)] {
      if (P* menu = self.get()) click(*menu);
    });
  }
  return row;
}

// An entry can remain after its scene object is gone; such an entry is passed over here and stays
// in the map.
void PaintRows(std::map<std::string, Ref<SceneObject>>& rows, const Color& c) {
  for (auto& [name, row] : rows)
    if (row) menu::Paint(row->FindComponent<Image>(), c);
}

}  // namespace

void PlayerInventoryUI::GetFriends() { RequestFriends(*this, FriendsFor::FriendPanel); }
void PlayerInventoryUI::GetChatFriend() { RequestFriends(*this, FriendsFor::MessagePanel); }
void PlayerInventoryUI::AddChatFriend() { RequestFriends(*this, FriendsFor::ChatService); }

// Only adds: a friend who already has a row keeps it, and rows of friends absent from this list
// are not removed. New rows start as offline.
void PlayerInventoryUI::DisplayFriends(const std::vector<FriendInfo>& friendsCache) {
  if (!chatController) return;
  ChatController& chat = *chatController;
  for (const FriendInfo& f : friendsCache) {
    const std::string& name = f.profileDisplayName;
    if (chat.friendRows.contains(name)) continue;
    // The id and title are copied into the click action, since `f` belongs to the caller's list
    // and the click comes much later.
    SceneObject* row =
        MakeRow(*this, chat.friendRowTemplate, chat.FriendListContent,
                [id = f.friendPlayerId, title = f.titleDisplayName](P& ui) { ui.GetPlayerInformation(id, title); });
    if (!row) continue;
    if (auto* init = row->FindComponent<FriendListInitializer>()) {
      init->InitializeDisplayName(name);
      init->InitializeOnlineStatus(false);
    }
    chat.friendRows[name] = Ref<SceneObject>(row);
  }
}

// Works like DisplayFriends but on the chat rows, whose click picks the chat partner instead of
// asking for statistics.
void PlayerInventoryUI::DisplayChatFriends(const std::vector<FriendInfo>& friendsCache) {
  if (!chatController) return;
  ChatController& chat = *chatController;
  for (const FriendInfo& f : friendsCache) {
    const std::string& name = f.profileDisplayName;
    // try_emplace leaves a known status alone and enters a new friend as offline. A friend already
    // stored as true gets a row that starts online. It runs before the row check, so friends with
    // a row have a status too.
    const bool online = chat.friendsStatus.try_emplace(name, false).first->second;
    if (chat.chatRows.contains(name)) continue;
    SceneObject* row =
        MakeRow(*this, chat.chatRowTemplate, chat.ChatPlayerContent, [name](P& ui) { ui.GetFriendName(name); });
    if (!row) continue;
    if (auto* init = row->FindComponent<ChatFriendListInitializer>()) {
      init->InitializeDisplayName(name);
      init->InitializeOnlineStatus(online);
    }
    chat.chatRows[name] = Ref<SceneObject>(row);
  }
}

// Makes the friend the chat partner, even when there is no row to highlight. Only the picked row
// is painted here; DeselectChatRows is what returns the rows to the unselected colour.
void PlayerInventoryUI::GetFriendName(std::string playerName) {
  if (!chatController) return;
  if (auto it = chatController->chatRows.find(playerName); it != chatController->chatRows.end() && it->second)
    menu::Paint(it->second->FindComponent<Image>(), buttonTabDown);
  chatController->FriendName = playerName;
}

// Only remembers the typed text; nothing is sent until SentFriendRequest reads it.
void PlayerInventoryUI::InputFriendId(std::string friendId) { friendSearchString = std::move(friendId); }

void PlayerInventoryUI::SentFriendRequest() {
  if (friendSearchString.empty()) return;
  AddFriend(FriendIdType::Username, friendSearchString);
}

void PlayerInventoryUI::AddFriend(FriendIdType idType, const std::string& friendId) {
  BackendClient* backend = device().FindSubsystem<BackendClient>();
  if (!backend) return log().Error("Add friend: no backend");
  Ref<P> self(*this);
  // The cast carries the bare number over, so FriendIdType and FriendIdKind must give the same
  // number to the same kind of id.
  backend->AddFriend(
      AddFriendRequest{static_cast<FriendIdKind>(idType), friendId},
      [self](const AddFriendResult&) {
        P* ui = self.get();
        if (!ui) return;
        ui->log().Info("Friend added successfully!");
        menu::Write(ui->AddFriendMessage, "");
        // The selections are dropped before the lists are asked for again. This also hides the
        // statistics and clears the chat partner, so the player has to pick one anew.
        ui->DeselectFriendRows();
        ui->DeselectChatRows();
        // Chat rows and friend rows live in separate maps, so both requests are needed. Rows that
        // exist are kept, and in effect only the new friend gains one in each list.
        ui->GetChatFriend();
        ui->GetFriends();
      },
      [self](const BackendError& e) {
        if (!self) return;
        self->OnError(e);
        menu::Write(self->AddFriendMessage, e.errorMessage);
      },
      this);
}

// The statistics labels describe the selected friend, so they are hidden together with the
// highlight, even without a chat controller.
void PlayerInventoryUI::DeselectFriendRows() {
  if (chatController) PaintRows(chatController->friendRows, headerTabUp);
  menu::Show(playerStatsLabel, false);
  menu::Show(playerStatsText, false);
}

// Clearing FriendName matters as much as the colour: otherwise a partner would stay chosen with no
// row showing it.
void PlayerInventoryUI::DeselectChatRows() {
  if (!chatController) return;
  PaintRows(chatController->chatRows, headerTabUp);
  chatController->FriendName.clear();
}

// The panel is chosen by its scene object's name, so renaming either object means changing the
// name passed in. A name that matches neither hides both.
void PlayerInventoryUI::FriendListAndRoomInvitationListActivation(std::string panelName) {
  if (inventorySFX) inventorySFX->InsideUI();
  // Going to the invitations ends the friend selection, since its statistics would otherwise stay
  // on screen beside a hidden list.
  if (roomInvitation && roomInvitation->name() == panelName) {
    menu::Show(playerStatsLabel, false);
    menu::Show(playerStatsText, false);
    if (chatController) PaintRows(chatController->friendRows, headerTabUp);
  }
  if (friendList) friendList->SetActive(friendList->name() == panelName);
  if (roomInvitation) roomInvitation->SetActive(roomInvitation->name() == panelName);
}

// ---- The display name

void PlayerInventoryUI::ActivateDisplayNamePopUps() {
  if (DisplayNameMessage) DisplayNameMessage->text.clear();
  if (DisplayNameIF) DisplayNameIF->SetTextQuietly("");
  menu::Show(DisplayNamePopUp, true);
}

// Clears the message and the field just as opening does, so an earlier error or name is not left
// behind.
void PlayerInventoryUI::CloseDisplayNamePopUps() {
  if (DisplayNameMessage) DisplayNameMessage->text.clear();
  if (DisplayNameIF) DisplayNameIF->SetTextQuietly("");
  menu::Show(DisplayNamePopUp, false);
}

void PlayerInventoryUI::OnSetDisplayName() {
  const std::string name = DisplayNameIF ? DisplayNameIF->text() : std::string();
  // Only an empty name is stopped here, and a missing input field counts as empty. Other rules are
  // left to the backend, whose refusal is shown by OnDisplayNameError.
  if (name.empty()) return menu::Write(DisplayNameMessage, "Enter Valid Name");
  BackendClient* backend = device().FindSubsystem<BackendClient>();
  if (!backend) return log().Error("Display name: no backend");
  Ref<P> self(*this);
  backend->UpdateDisplayName(
      name,
      [self](const UpdateDisplayNameResult& r) {
        if (self) self->OnSuccess(r);
      },
      [self](const BackendError& e) {
        if (self) self->OnDisplayNameError(e);
      },
      this);
}

// Keeps the name the backend returned, not the text typed. Without a GameManager the name is not
// kept, but the popup still closes.
void PlayerInventoryUI::OnSuccess(const UpdateDisplayNameResult& result) {
  log().Info("OnSuccess");
  if (GameManager* hub = GameManager::Instance()) hub->displayName = result.displayName;
  CloseDisplayNamePopUps();
}

// The popup stays open with the typed name in it, so the player can correct it and try again.
void PlayerInventoryUI::OnDisplayNameError(const BackendError& error) {
  menu::Write(DisplayNameMessage, error.errorMessage);
}

}  // namespace brakmoor
