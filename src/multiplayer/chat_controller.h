#pragma once
// The chat component of the menu's central object. For now it holds what the friend and
// message panels fill: the friend rows and chat rows (by display name), the friends'
// presence, the chosen chat partner and the labels of a friend's statistics. The chat
// service connection, presence updates, messages and room invitations join it later.

#include <map>
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class GameObject;
class Label;

class ChatController : public Component {
 public:
  // The message panel's friend rows.
  std::string chatRowTemplate;
  Ref<GameObject> ChatPlayerContent;
  std::map<std::string, Ref<GameObject>> chatRows;
  // The friend panel's rows.
  std::string friendRowTemplate;
  Ref<GameObject> FriendListContent;
  std::map<std::string, Ref<GameObject>> friendRows;

  std::string FriendName;                     // the chosen chat partner; empty when none
  std::map<std::string, bool> friendsStatus;  // display name -> online

  // A friend's multiplayer statistics, shown beside the friend list.
  Ref<Label> DisplayName, Matches, Wins, Kills, Damage, Headshot;
};

// The row of the friend panel: the friend's name and the button to join the friend's room.
class FriendListInitializer : public Component {
 public:
  Ref<Label> DisplayName;
  Ref<GameObject> Join;
  void InitializeDisplayName(const std::string& playerName);
  void InitializeOnlineStatus(bool activation);
};

// The row of the message panel: the friend's name and the online mark.
class ChatFriendListInitializer : public Component {
 public:
  Ref<Label> DisplayName;
  Ref<GameObject> onlineStatus;
  void InitializeDisplayName(const std::string& displayName);
  void InitializeOnlineStatus(bool activate);
};

}  // namespace brakmoor
