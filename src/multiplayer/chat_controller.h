#pragma once
// The chat component of the menu's central object: the connection to the chat service (made
// each time the room service reports its connection), friends' presence into `friendsStatus`
// and the rows that show it, the message panel (send, receive, clear), the invite panel, and
// room invitations received (the popup and the list, which belong to RoomController).
// It also holds what the friend and message panels of the menu fill: the friend rows and chat
// rows (by display name), the chosen chat partner and the labels of a friend's statistics.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/chat_client.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;
class InputField;
class Label;
class MenuHost;
class MenuSounds;
class RoomController;

// A room invitation is a private message of three parts: the room's name, its member limit
// and this word. The parts of `text` when it is one.
inline constexpr const char* kRoomInvitationWord = "RoomInvitation";
struct RoomInvitation {
  std::string roomName;
  std::string memberLimit;
};
std::optional<RoomInvitation> ParseRoomInvitation(const std::string& text);

class ChatController : public Component, public ChatListener {
 public:
  // Siblings on the menu's central object, looked up when it is created.
  Ref<MenuHost> playerInventory;
  Ref<RoomController> roomController;
  Ref<MenuSounds> inventorySfx;
  std::unique_ptr<ChatClient> chatClient;  // made at each connection

  // The message panel's friend rows.
  std::string chatRowTemplate;
  Ref<SceneObject> ChatPlayerContent;
  std::map<std::string, Ref<SceneObject>> chatRows;
  Ref<Label> ChatFriendNotSelected;
  // The friend panel's rows.
  std::string friendRowTemplate;
  Ref<SceneObject> FriendListContent;
  std::map<std::string, Ref<SceneObject>> friendRows;
  // The message screen: one row per message shown, keyed by the number of rows before it.
  std::string messageRowTemplate;
  Ref<SceneObject> MessageTextContent;
  std::map<std::int32_t, Ref<SceneObject>> messageRows;
  Ref<InputField> Message;
  // The invite panel: the friends to invite to the room the player is in.
  Ref<SceneObject> friendListPanel, inviteFriendContent;
  std::string inviteRowTemplate;
  std::map<std::string, Ref<SceneObject>> inviteRows;
  Ref<Label> InviteNotice;  // why an invitation was not sent, for a few seconds

  std::string FriendName;                     // the chosen chat partner; empty when none
  std::map<std::string, bool> friendsStatus;  // display name -> online

  // A friend's multiplayer statistics, shown beside the friend list.
  Ref<Label> DisplayName, Matches, Wins, Kills, Damage, Headshot;

  static constexpr const char* kAppId = "brakmoor-chat";
  static constexpr float kNoticeSeconds = 5;
  static constexpr float kPopupSeconds = 5;
  static constexpr const char* kNotSelectedNotice = "PLease Select Friend Before Sending a Message";
  static constexpr const char* kNotConnectedNotice = "Not connected to the chat service";

  // Makes a new chat client (the old one goes) and connects it under the hub's display name.
  void Connect();
  // The connection was lost or could not be made, and is being tried again.
  bool Unreachable() const { return lost_; }

  // A lost connection, or a ticket the service did not accept (once the player is signed in
  // again), is tried again after these waits, doubling.
  static constexpr double kFirstRetrySeconds = 1;
  static constexpr double kLongestRetrySeconds = 16;

  // ---- Operations bound to the menu's buttons
  void SendMessage();
  void InviteFriendTabActive();
  void CloseFriendListPanel();
  void ClearMessageScreen();
  // Sends the room the player is in to `recipient` as an invitation.
  void SendRoomInvitation(std::string recipient);
  void ClearNotSelectedNotice();
  void ClearInviteNotice();
  void DeactivateRoomInvitation();

  const CallTable* calls() const override;

  // ---- Chat service reports
  void OnConnected() override;
  void OnDisconnected(ChatDisconnectReason reason) override;
  void OnChatStateChanged(ChatClientState state) override;
  void OnPrivateMessage(const std::string& sender, const std::string& message, const std::string& channel) override;
  void OnStatusUpdate(const std::string& user, int state, bool gotMessage, const std::string& message) override;
  void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
  void OnRequestRefused(const ChatError& error) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  std::string userId_;          // the name the client connected (or tried to connect) with
  bool refused_ = false;        // the service refused that connection
  std::size_t watchedFriends_ = 0;  // how many of the menu's friend names the service watches
  bool lost_ = false;           // the connection was lost or never made
  bool ticketRefused_ = false;  // the service did not accept the session ticket
  double nextConnect_ = 0;
  double retryWait_ = kFirstRetrySeconds;

  bool Reconnecting();
  // What was sent and not yet taken by the service, oldest first: the service hands every
  // message back to its sender, or refuses it, in the order sent.
  struct Sent {
    std::string recipient, text;
    bool invitation = false;
  };
  std::deque<Sent> unconfirmed_;

  bool FromThisPlayer(const std::string& sender) const;
  void Taken(const std::string& text);
  void Refused(const Sent& sent, const ChatError& error);
  void Notice(const Ref<Label>& label, const std::string& text, const char* clearCall);

  void ShowInvitation(const std::string& sender, const RoomInvitation& invitation);
  void AddMessageRow(const std::string& text);
};

// The row of the friend panel (the friend's name, and the button to join the friend's
// room) and of the invite panel (the name, and the button to invite the friend).
class FriendListInitializer : public Component {
 public:
  Ref<Label> DisplayName;
  Ref<SceneObject> Join;
  void InitializeDisplayName(const std::string& playerName);
  void InitializeOnlineStatus(bool activation);
};

// The row of the message panel: the friend's name and the online mark.
class ChatFriendListInitializer : public Component {
 public:
  Ref<Label> DisplayName;
  Ref<SceneObject> onlineStatus;
  void InitializeDisplayName(const std::string& displayName);
  void InitializeOnlineStatus(bool activate);
};

// The row of a room invitation received: the inviting player's name, with the buttons
// "JoinRoom" and "CancelRequest".
class RoomInvitationInitializer : public Component {
 public:
  Ref<Label> DisplayName;
  void InitializeDisplayName(const std::string& displayName);
};

}  // namespace brakmoor
