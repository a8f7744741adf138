/*
 * Keeps one chat client tied to the menu and turns its reports into rows, labels and notices.
 * Connect replaces the client and resets the state kept for it; OnFrame then retries a failed
 * connection, takes up a new display name and passes on new friends. Both kinds of outgoing
 * message, typed text and room invitations, join the unconfirmed_ queue before they are sent, and
 * leave it when the service echoes them (Taken) or refuses them (OnRequestRefused). Incoming
 * private messages are either parsed as invitations and handed to RoomController's popup and list,
 * or added to the message screen. Presence is stored by display name, so rows built later can
 * start with it.
 */
#include "multiplayer/chat_controller.h"

#include <algorithm>

#include "multiplayer/menu_host.h"
#include "multiplayer/room_controller.h"
#include "platform/clients/backend_client.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/clients/room_client.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "startup/session_renewal.h"

namespace brakmoor {
namespace {

// A row from `templateName` under `content`, at scale 1.
SceneObject* MakeRow(World& world, const std::string& templateName, const Ref<SceneObject>& content) {
  // Gives null when the template cannot be spawned, so callers test the result before filling the
  // row.
  SceneObject* row = world.Spawn(templateName);
  if (!row) return nullptr;
  // Passing false places the row by its local values under the new parent instead of holding its
  // world position. The scale is set after this, so it is relative to that parent.
  if (content) row->transform().SetParent(&content->transform(), false);
  row->transform().SetLocalScale({1, 1, 1});
  return row;
}

// Null when the child is absent or carries no Button; callers then leave out the click action and
// keep the row.
Button* ChildButton(SceneObject& object, const char* name) {
  Transform* child = object.transform().Find(name);
  return child ? child->sceneObject().FindComponent<Button>() : nullptr;
}

// A template because message rows are keyed by number and invite rows by display name.
template <class Key>
void DestroyRows(World& world, std::map<Key, Ref<SceneObject>>& rows) {
  // A reference may already be empty if its object went away by other means; such an entry is
  // skipped here and dropped by the clear below.
  for (auto& [key, row] : rows)
    if (row) world.Destroy(*row);
  rows.clear();
}

}  // namespace

// Splits at each colon and accepts exactly three parts ending in the invitation word.
// "Den:4:RoomInvitation" gives room "Den" and limit "4"; "Hello: you" gives two parts and stays an
// ordinary message. The limit is kept as text and is not checked to be a number.
std::optional<RoomInvitation> ParseRoomInvitation(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = text.find(':', from);
    // With no further colon the rest of the text is the last part, so an empty text still yields
    // one empty part and the loop ends after it.
    parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  if (parts.size() != 3 || parts[2] != kRoomInvitationWord) return std::nullopt;
  return RoomInvitation{parts[0], parts[1]};
}

// Maps the names used for bound calls to methods. The clear calls that Notice and SendMessage
// schedule by name are listed here too, so a renamed entry has to be changed in those strings as
// well.
const CallTable* ChatController::calls() const {
  // Static, so the table is built on the first call and shared by every instance.
  static const CallTable table({
      CallTable::Entry("SendMessage", &ChatController::SendMessage),
      CallTable::Entry("InviteFriendTabActive", &ChatController::InviteFriendTabActive),
      CallTable::Entry("CloseFriendListPanel", &ChatController::CloseFriendListPanel),
      CallTable::Entry("ClearMessageScreen", &ChatController::ClearMessageScreen),
      CallTable::Entry("SendRoomInvitation", &ChatController::SendRoomInvitation),
      CallTable::Entry("ClearNotSelectedNotice", &ChatController::ClearNotSelectedNotice),
      CallTable::Entry("ClearInviteNotice", &ChatController::ClearInviteNotice),
      CallTable::Entry("DeactivateRoomInvitation", &ChatController::DeactivateRoomInvitation),
  });
  return &table;
}

// A sibling that is not on the object leaves its reference empty, which is why later uses test it
// first.
void ChatController::OnCreate() {
  playerInventory = Ref<MenuHost>(sceneObject().FindComponent<MenuHost>());
  roomController = Ref<RoomController>(sceneObject().FindComponent<RoomController>());
  inventorySfx = Ref<MenuSounds>(sceneObject().FindComponent<MenuSounds>());
}

// The client was given this component as its listener, so it has to go before the component does.
void ChatController::OnDestroyed() { chatClient.reset(); }

// ---- Connection

void ChatController::Connect() {
  GameManager* hub = GameManager::Instance();
  ChatService* service = device().FindSubsystem<ChatService>();
  const std::string name = hub ? hub->displayName : std::string();
  log().Info(name);
  // Returning before the reset leaves an existing client and its queue as they were.
  if (!service) return log().Error("Chat: no chat service on this device");
  chatClient.reset();  // the old client's connection ends with it
  chatClient = service->NewClient(*this, *this);
  // The name is stored before connecting because FromThisPlayer and the name check in OnFrame
  // compare against what this connection used, not against the hub's current name.
  userId_ = name;
  refused_ = false;
  // The new client watches nobody yet; OnConnected hands it the whole friend list again.
  watchedFriends_ = 0;
  unconfirmed_.clear();  // the old client's sends are answered no more
  chatClient->Connect({kAppId, device().app().version(), name});
  chatClient->Subscribe({"channelA", "channelB"});
}

void ChatController::OnConnected() {
  if (!chatClient) return;
  // Cleared only on success, so Unreachable stays true through a run of failed attempts and
  // Reconnecting keeps trying.
  lost_ = ticketRefused_ = false;
  retryWait_ = kFirstRetrySeconds;
  const std::vector<std::string> none;
  const auto& friends = playerInventory ? playerInventory->FriendNames() : none;
  if (!friends.empty()) chatClient->AddFriends(friends);
  // The count marks how far into the menu's list the service has been told; OnFrame sends just the
  // names after it.
  watchedFriends_ = friends.size();
  chatClient->SetOnlineState(kPresenceOnline);
}

// The service tells the player's friends that the player is offline (state 0) when the
// connection ends; nothing is left to send.
void ChatController::OnDisconnected(ChatDisconnectReason reason) {
  log().Info(std::string("Chat disconnected: ") + ChatReasonName(reason));
  // The two flags lead to different recoveries: lost_ lets Reconnecting try the same name again,
  // while refused_ makes OnFrame wait for a different one.
  refused_ = reason == ChatDisconnectReason::Refused;
  lost_ = reason == ChatDisconnectReason::Lost;
}

// A connection lost (or never made), or refused for its ticket, is made again after growing
// waits while the room service is there (chat follows it); a refused ticket only once the
// player is signed in again.
bool ChatController::Reconnecting() {
  // ticketRefused_ is tested beside lost_ because a disconnect with any reason other than Lost
  // clears lost_, and a refused ticket must still lead to a retry.
  if (!chatClient || chatClient->State() != ChatClientState::Disconnected || !(lost_ || ticketRefused_)) return false;
  const RoomClient* rooms = device().FindSubsystem<RoomClient>();
  if (!rooms || !rooms->IsReady()) return false;
  // No attempt is made while the session is being renewed, nor while the renewal holds a refusal,
  // since the ticket could not be a new one yet.
  if (const SessionRenewal* renewal = SessionRenewal::Instance();
      renewal && (renewal->renewing() || !renewal->refusal().empty()))
    return false;
  const double now = WallSeconds();
  if (now < nextConnect_) return false;
  // The next time is set before the wait doubles. Starting with a wait of 1, attempts at second
  // 100 are followed by ones at 101, 103, 107, 115 and 131, then every 16 seconds. OnConnected
  // puts the wait back to 1.
  nextConnect_ = now + retryWait_;
  retryWait_ = std::min(retryWait_ * 2, kLongestRetrySeconds);
  Connect();  // still unreachable until the service answers
  return true;
}

// Two things the connection takes up without waiting for the room service's next report: a
// display name chosen since the player connected without one (or since the service refused
// the name), and friends added in the menu since the connection (the menu's friend names are
// only ever added).
void ChatController::OnFrame() {
  // When Reconnecting returns true it has just replaced the client, so the rest of the frame is
  // skipped. While it merely waits it returns false, and a new name can still connect at once.
  if (!chatClient || Reconnecting()) return;
  GameManager* hub = GameManager::Instance();
  // The last test stops a refused name from being sent again every frame: only a name unlike the
  // refused one gets through.
  if ((refused_ || userId_.empty()) && hub && !hub->displayName.empty() && hub->displayName != userId_)
    return Connect();
  if (chatClient->State() != ChatClientState::Connected || !playerInventory) return;
  const auto& friends = playerInventory->FriendNames();
  if (friends.size() <= watchedFriends_) return;
  // Sends only the tail of the list. With 3 names watched and 5 in the menu, the names at indexes
  // 3 and 4 go out and the count becomes 5.
  chatClient->AddFriends(std::vector<std::string>(friends.begin() + static_cast<std::ptrdiff_t>(watchedFriends_),
                                                  friends.end()));
  watchedFriends_ = friends.size();
}

void ChatController::OnChatStateChanged(ChatClientState state) { log().Info(ChatStateName(state)); }

void ChatController::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) {
  // A channel without a matching result is logged as False instead of reading past the end of the
  // shorter list.
  for (std::size_t i = 0; i < channels.size(); ++i)
    log().Info("Subcribe To: " + channels[i] + " " + (i < results.size() && results[i] ? "True" : "False"));
}

void ChatController::OnRequestRefused(const ChatError& error) {
  // A bad ticket concerns the connection, not a message, so the queue is left alone here. The flag
  // makes Reconnecting connect again once the session is renewed, and Connect empties the queue.
  if (error.code == ChatErrorCode::BadTicket) {
    ticketRefused_ = true;
    if (SessionRenewal* renewal = SessionRenewal::Instance())
      renewal->SessionEnded("the chat service did not accept the session ticket");
    return log().Info("Chat: " + error.message + "; signing in again");
  }
  log().Error(std::string("Chat refused (") + ChatErrorName(error.code) + "): " + error.message);
  if (unconfirmed_.empty()) return;
  // Only codes that can answer a sent message may take an entry off the queue. Removing one for
  // another code would pair later refusals with the wrong message.
  switch (error.code) {
    case ChatErrorCode::NotFriend:
      // The watch list is refused with the same code: the refusal names the recipient first.
      if (!error.message.starts_with(unconfirmed_.front().recipient + " ")) return;
      break;
    case ChatErrorCode::NotConnected:
    case ChatErrorCode::EmptyText:
    case ChatErrorCode::TextTooLong:
    case ChatErrorCode::InvalidText:
    case ChatErrorCode::ControlCharacter:
    case ChatErrorCode::RateLimited:
    case ChatErrorCode::MailboxFull:
    case ChatErrorCode::Unavailable: break;
    default: return;
  }
  // Copied, not referenced, because pop_front destroys the entry before Refused reads it.
  const Sent sent = unconfirmed_.front();
  unconfirmed_.pop_front();
  Refused(sent, error);
}

// A refused message stays in the field as typed, with the refusal beside it; a refused
// invitation says so in the invite panel.
void ChatController::Refused(const Sent& sent, const ChatError& error) {
  if (sent.invitation)
    return Notice(InviteNotice, "Invitation to " + sent.recipient + " not sent: " + error.message,
                  "ClearInviteNotice");
  Notice(ChatFriendNotSelected, error.message, "ClearNotSelectedNotice");
}

// The label is cleared later by a named call. That call is scheduled even without a label, which
// is harmless because the clear methods test theirs.
void ChatController::Notice(const Ref<Label>& label, const std::string& text, const char* clearCall) {
  if (label) label->text = text;
  CallLater(clearCall, kNoticeSeconds);
}

bool ChatController::FromThisPlayer(const std::string& sender) const {
  // A player without a display name chats under its player id behind a '#'.
  return userId_.empty() ? sender.starts_with("#") : sender == userId_;
}

// The service has the message (it came back to its sender): the field empties, unless the
// player has typed something else since.
void ChatController::Taken(const std::string& text) {
  // The echo is matched by text, and the search starts at the oldest entry, so of two equal
  // messages the one sent first is confirmed first.
  const auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(), [&](const Sent& s) { return s.text == text; });
  if (it == unconfirmed_.end()) return;
  const bool invitation = it->invitation;
  unconfirmed_.erase(it);
  // An invitation was not typed by the player, so its echo leaves the field untouched.
  if (!invitation && Message && Message->text() == text) Message->SetTextQuietly("");
}

// ---- Presence

void ChatController::OnStatusUpdate(const std::string& user, int state, bool, const std::string& message) {
  log().Info(user + " Changed to Status " + std::to_string(state) + " " + message);
  // Any state other than kPresenceOnline counts as offline.
  const bool online = state == kPresenceOnline;
  // Stored even when no row shows this friend; InviteFriendTabActive reads it when it builds a row
  // later.
  friendsStatus[user] = online;
  if (auto it = chatRows.find(user); it != chatRows.end() && it->second)
    if (auto* row = it->second->FindComponent<ChatFriendListInitializer>()) row->InitializeOnlineStatus(online);
  if (auto it = inviteRows.find(user); it != inviteRows.end() && it->second)
    if (auto* row = it->second->FindComponent<FriendListInitializer>()) row->InitializeOnlineStatus(online);
}

// ---- Messages

void ChatController::SendMessage() {
  if (inventorySfx) inventorySfx->InsideUI();
  const std::string text = Message ? Message->text() : std::string();
  log().Info(FriendName + " " + text);
  if (FriendName.empty()) {
    if (ChatFriendNotSelected) ChatFriendNotSelected->text = kNotSelectedNotice;
    CallLater("ClearNotSelectedNotice", kNoticeSeconds);
  } else if (chatClient) {
    // The field keeps the text until the service has taken it, so a refusal loses nothing.
    unconfirmed_.push_back({FriendName, text, false});
    chatClient->SendPrivateMessage(FriendName, text);
    return;
  } else {
    log().Error("Chat: not connected, the message to " + FriendName + " is not sent");
    return Notice(ChatFriendNotSelected, kNotConnectedNotice, "ClearNotSelectedNotice");
  }
  // The branches with a chosen partner have returned by now, so this empties the field only when
  // no partner was chosen.
  if (Message) Message->SetTextQuietly("");
}

void ChatController::ClearInviteNotice() {
  if (InviteNotice) InviteNotice->text.clear();
}

void ChatController::ClearNotSelectedNotice() {
  if (ChatFriendNotSelected) ChatFriendNotSelected->text.clear();
}

void ChatController::OnPrivateMessage(const std::string& sender, const std::string& message,
                                      const std::string& channel) {
  // Comes before the invitation test so that the player's own invitations leave the queue as well
  // as typed messages.
  if (FromThisPlayer(sender)) Taken(message);
  if (auto invitation = ParseRoomInvitation(message)) {
    // The service hands every message back to its sender too; an invitation the player sent
    // is no invitation to the player.
    GameManager* hub = GameManager::Instance();
    if (hub && sender == hub->displayName) return log().Info("Invitation sent to room " + invitation->roomName);
    return ShowInvitation(sender, *invitation);
  }
  log().Info("Sending Message [" + sender + "] " + message);
  log().Info(channel);
  AddMessageRow("[" + sender + "] " + message);
}

void ChatController::AddMessageRow(const std::string& text) {
  SceneObject* row = MakeRow(world(), messageRowTemplate, MessageTextContent);
  if (!row) return log().Error("Chat: no message row template " + messageRowTemplate);
  if (auto* label = row->FindComponentBelow<Label>(true)) label->text = text;
  // Rows are removed all together by ClearMessageScreen, so the count is a free key: with rows 0,
  // 1 and 2 shown, the next one is 3.
  const auto key = static_cast<std::int32_t>(messageRows.size());
  messageRows[key] = Ref<SceneObject>(row);
}

void ChatController::ClearMessageScreen() {
  if (inventorySfx) inventorySfx->InsideUI();
  DestroyRows(world(), messageRows);
}

// ---- Invitations received

void ChatController::ShowInvitation(const std::string& sender, const RoomInvitation& invitation) {
  RoomController* rooms = roomController.get();
  if (!rooms) return;
  Ref<RoomController> target(*rooms);
  // The room name is copied into the action, which runs long after the message is gone. The
  // controller is looked up again at the click, and nothing happens if it no longer exists.
  auto join = [target, room = invitation.roomName] {
    if (RoomController* c = target.get()) c->OnJoinRoomButtonClicked(room);
  };
  if (SceneObject* popup = rooms->RoomInvitationObject.get()) {
    popup->SetActive(true);
    if (rooms->InvitedPlayerText) rooms->InvitedPlayerText->text = "Room Invitation By " + sender;
    if (Button* button = ChildButton(*popup, "Join")) button->clickActions.Add(join);
    CallLater("DeactivateRoomInvitation", kPopupSeconds);
  }
  auto& entries = rooms->invitationEntries;
  // One row per sender: a newer invitation replaces the older one, whose row object is destroyed
  // before its entry is dropped.
  if (auto it = entries.find(sender); it != entries.end()) {
    if (it->second) world().Destroy(*it->second);
    entries.erase(it);
  }
  SceneObject* row = MakeRow(world(), rooms->RoomInvitationTemplate, rooms->roomInvitationContent);
  if (!row) return log().Error("Chat: no invitation row template " + rooms->RoomInvitationTemplate);
  if (auto* init = row->FindComponent<RoomInvitationInitializer>()) init->InitializeDisplayName(sender);
  if (Button* button = ChildButton(*row, "JoinRoom")) button->clickActions.Add(join);
  if (Button* button = ChildButton(*row, "CancelRequest"))
    button->clickActions.Add([target, sender] {
      if (RoomController* c = target.get()) c->DeclineRoomInvitation(sender);
    });
  entries[sender] = Ref<SceneObject>(row);
}

void ChatController::DeactivateRoomInvitation() {
  if (roomController) roomController->DeactivateRoomInvitation();
}

// ---- Inviting friends

void ChatController::InviteFriendTabActive() {
  if (inventorySfx) inventorySfx->InsideUI();
  if (friendListPanel) friendListPanel->SetActive(true);
  BackendClient* backend = device().FindSubsystem<BackendClient>();
  if (!backend) return;
  Ref<ChatController> self(*this);
  backend->ReadFriendList(
      FriendListRequest{},
      [self](const FriendListResult& result) {
        ChatController* c = self.get();
        if (!c) return;
        for (const FriendInfo& f : result.friends) {
          const std::string& d = f.titleDisplayName;
          // Adds a friend with no reported presence as offline, but leaves a known value as it is.
          // The status is read before the row test, so friends with a row are entered too.
          const bool online = c->friendsStatus.try_emplace(d, false).first->second;
          // Keeps one row per display name when the list is read again with the panel open;
          // OnStatusUpdate keeps existing rows current.
          if (c->inviteRows.contains(d)) continue;
          SceneObject* row = MakeRow(c->world(), c->inviteRowTemplate, c->inviteFriendContent);
          if (!row) continue;
          if (auto* init = row->FindComponent<FriendListInitializer>()) {
            init->InitializeDisplayName(d);
            init->InitializeOnlineStatus(online);
          }
          if (Button* invite = ChildButton(*row, "Invite"))
            invite->clickActions.Add([self, d] {
              if (ChatController* chat = self.get()) chat->SendRoomInvitation(d);
            });
          c->inviteRows[d] = Ref<SceneObject>(row);
        }
      },
      [self](const BackendError& error) {
        if (ChatController* c = self.get(); c && c->playerInventory) c->playerInventory->OnError(error);
      },
      this);
}

void ChatController::CloseFriendListPanel() {
  if (inventorySfx) inventorySfx->InsideUI();
  if (friendListPanel) friendListPanel->SetActive(false);
  // Destroying the rows makes the next opening build the list afresh, which also drops friends who
  // are no longer on it.
  DestroyRows(world(), inviteRows);
}

void ChatController::SendRoomInvitation(std::string recipient) {
  RoomClient* rooms = device().FindSubsystem<RoomClient>();
  // The room is checked before the connection: without one there is nothing to invite to, and only
  // the log says so.
  const JoinedRoom* room = rooms ? rooms->ThisRoom() : nullptr;
  if (!room) return log().Error("Chat: no room to invite " + recipient + " to");
  log().Info(recipient + " " + room->name);
  if (!chatClient) {
    log().Error("Chat: not connected, the invitation to " + recipient + " is not sent");
    return Notice(InviteNotice, kNotConnectedNotice, "ClearInviteNotice");
  }
  // The form ParseRoomInvitation reads back: room "Den" with a limit of 4 becomes
  // "Den:4:RoomInvitation".
  const std::string text = room->name + ":" + std::to_string(room->memberLimit) + ":" + kRoomInvitationWord;
  // The true flag sends a refusal to the invite panel's label and keeps the echo from clearing the
  // message field.
  unconfirmed_.push_back({recipient, text, true});
  chatClient->SendPrivateMessage(recipient, text);
}

// ---- Rows

void FriendListInitializer::InitializeDisplayName(const std::string& playerName) {
  if (DisplayName) DisplayName->text = playerName;
}
// Shows or hides the Join object only; the row of an offline friend stays in the list.
void FriendListInitializer::InitializeOnlineStatus(bool activation) {
  if (Join) Join->SetActive(activation);
}

void ChatFriendListInitializer::InitializeDisplayName(const std::string& displayName) {
  if (DisplayName) DisplayName->text = displayName;
}
void ChatFriendListInitializer::InitializeOnlineStatus(bool activate) {
  if (onlineStatus) onlineStatus->SetActive(activate);
}

void RoomInvitationInitializer::InitializeDisplayName(const std::string& displayName) {
  if (DisplayName) DisplayName->text = displayName;
}

}  // namespace brakmoor
