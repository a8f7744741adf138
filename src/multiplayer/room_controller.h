#pragma once
// The menu's matchmaking component: connects the device to the room service, finds or
// creates default rooms, lists, searches, creates and joins custom rooms, shows the room
// panel of a custom room with its members and start controls, and hands over to the
// pre-match lobby or the match. It also holds the character standing in the menu (which the
// equipment operations replace).
//
// Its sources: room_controller.cpp (connection, default rooms, joining and leaving),
// room_lists.cpp (the custom room list and the search), room_panel.cpp (room creation, the
// room panel and the start), team_assignment.cpp (moving oneself to another team and the
// check of over-full teams).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/clients/room_client.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class Button;
class ChatController;
class Dropdown;
class SceneObject;
class Image;
class InputField;
class Label;
class MenuHost;
class MenuSounds;

struct MapImageItem {
  Ref<Image> mapImage;
};
struct MapImageItems {
  std::vector<MapImageItem> Item;
};

class RoomController : public Component, public RoomListener {
 public:
  // Siblings on the menu's central object, looked up when it is created.
  Ref<MenuHost> playerInventory;
  Ref<ChatController> chatController;
  Ref<MenuSounds> inventorySfx;

  // Rooms known from the lobby, and the rows made for them.
  std::map<std::string, ListedRoom> cachedRoomList;
  std::map<std::string, Ref<SceneObject>> roomListEntries;
  std::map<std::string, Ref<SceneObject>> searchRoomEntries;
  std::map<std::int32_t, Ref<SceneObject>> playerListEntries;
  bool hasPlayerListEntries = false;  // the member entry map exists (inside a custom room)
  // Room invitations received, by sender (the chat component makes them).
  std::map<std::string, Ref<SceneObject>> invitationEntries;

  std::int32_t CustomMap = 0;
  float matchmakingCounter = 0;
  bool countTiming = false;
  bool makeStartupConnection = false;

  // ---- Scene references
  Ref<Label> NetworkStatus;
  // On the multiplayer page: why online play is not there now (unreachable, signing in again).
  Ref<Label> ServiceNotice;
  Ref<SceneObject> CustomRoomPanel, CustomRoomListContent, CustomRoomNotAvailable;
  std::string RoomListEntryTemplate;
  Ref<SceneObject> SearchRoomPanel, SearchRoomListContent, SearchRoomNotAvailable;
  Ref<InputField> RoomNameInputField;
  std::string SearchRoomEntryTemplate;
  Ref<SceneObject> CreateCustomRoomPanel;
  Ref<InputField> CustomRoomName;
  Ref<Dropdown> CustomRoomMaxPlayer;
  Ref<Label> ErrorMessage;
  MapImageItems Map;
  Ref<SceneObject> InsideRoomPanel;
  Ref<Label> RoomName, playerMode, RoomPlayer;
  Ref<SceneObject> RoomStartRequirement;
  Ref<Button> startButton;
  Ref<SceneObject> SoloScrollBar, DuoScrollBar, SquadScrollBar;
  std::string SoloPlayerEntryTemplate, TeamPlayerEntryTemplate;
  Ref<SceneObject> SoloPlayerListContent, SoloTeamInDuoContent, SoloInSquadTeamContent;
  std::array<Ref<SceneObject>, 10> DuoTeamContent;   // DuoTeam1Content .. DuoTeam10Content
  std::array<Ref<SceneObject>, 5> SquadTeamContent;  // SquadTeam1Content .. SquadTeam5Content
  Color MasterClientImageColor, MasterClientTextColor;
  Ref<SceneObject> ChangeRoomScreenLoader, StartRoomScreenLoader;
  Ref<Label> MatchmakingText, MatchmakingLabel;
  Ref<Button> cancelButton;
  // The popup of an invitation received (with its button "Join"), and the list of them.
  Ref<SceneObject> RoomInvitationObject;
  Ref<Label> InvitedPlayerText;
  std::string RoomInvitationTemplate;
  Ref<SceneObject> roomInvitationContent;

  // ---- The character standing in the menu
  std::vector<std::string> playerTemplates;  // by character index
  Ref<SceneObject> PlayerPosition;
  Ref<SceneObject> player;

  // Connects with the stored settings (no effect while connected or connecting).
  void CheckConnection();
  // The menu waits behind its loader for the first connection of this visit: until it is
  // ready, fails, or kFirstConnectionWaitSeconds have passed. Then the menu opens either way.
  bool AwaitingFirstConnection() const;
  // What ServiceNotice says now; empty while online play is there.
  std::string ServiceNoticeText() const;
  // Replaces the standing character by the template of `characterIndex` at PlayerPosition.
  void PlaceStandingCharacter(std::int32_t characterIndex);

  // ---- Operations bound to the menu's buttons and fields
  void OnDefaultRoomStart();
  void OnCancelButtonClick();
  void OnCustomRoomTabClick();
  void OnCloseCustomRoom();
  void OnCreateRoomTabClick();
  void CustomMapSelection(std::int32_t map);
  void PlayerModeSelection(std::int32_t no);
  void OnCustomRoomCreateClick();
  void ActiveSearchRoomPanel();
  void SearchRoom();
  void closeSearchRoom();
  void RoomNameAssigned(std::string roomName);
  void OnJoinRoomButton();
  void OnLeaveClick();
  void OnCustomRoomStart();
  // Called by room rows, search rows and invitations.
  void OnJoinRoomButtonClicked(std::string roomName);
  // Room invitations (room_invitations.cpp): decline one, clear the list, hide the popup.
  void DeclineRoomInvitation(std::string sender);
  void ClearRoomInvitation();
  void DeactivateRoomInvitation();
  // Team buttons of the room panel: DUO 1..10 a team, 11 the solo list; SQUAD 1..5, 6.
  void DuoTeamSelection(std::int32_t team);
  void SquadTeamSelection(std::int32_t team);

  const CallTable* calls() const override;

  // Room service reports.
  void OnConnected() override;
  void OnDisconnected(DisconnectReason reason) override;
  void OnLobbyLeft() override;
  void OnRoomListChanged(const std::vector<ListedRoom>& rooms) override;
  void OnRoomCreationFailed(std::int16_t code, const std::string& message) override;
  void OnRoomJoined() override;
  void OnOpenRoomJoinFailed(std::int16_t code, const std::string& message) override;
  void OnRoomJoinFailed(std::int16_t code, const std::string& message) override;
  void OnRoomLeft() override;
  void OnMemberEntered(const RoomMember& member) override;
  void OnMemberLeft(const RoomMember& member) override;
  void OnHostChanged(const RoomMember& host) override;
  void OnMemberPropertiesChanged(const RoomMember& member, const std::vector<std::string>& changedKeys) override;
  void OnMemberRenamed(const RoomMember& member) override;

  static constexpr const char* kPlayersLobbyScene = "PlayersLobby";
  static constexpr const char* kPlayerRoomScene = "PlayerRoom";
  static constexpr std::int32_t kDefaultRoomLimit = 20;
  static constexpr std::int32_t kMembersToStart = 5;
  // Names drawn for one default room before its creation is given up.
  static constexpr int kDefaultRoomNameDraws = 5;

  // A connection lost, or never made, is made again after these waits, doubling.
  static constexpr double kFirstRetrySeconds = 1;
  static constexpr double kLongestRetrySeconds = 16;
  static constexpr double kFirstConnectionWaitSeconds = 6;
  // A team takes another member while its list holds at most this many children; the check
  // after a move flags a list holding more.
  static constexpr std::size_t kDuoTeamRows = 2;
  static constexpr std::size_t kSquadTeamRows = 4;
  static constexpr std::int32_t kDuoSoloSelection = 11;
  static constexpr std::int32_t kSquadSoloSelection = 6;
  static constexpr int kLongestMoveWait = 3;      // whole seconds, drawn from 0 to this
  static constexpr float kValidationSeconds = 3;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  RoomClient* Client() const;
  void RunMatchmakingTimer();
  void KeepConnected(RoomClient& client);
  void LeaveLobbyIfIn();
  // Before a join or a creation: the member's table keeps only what it brings into any room
  // (its character); a team is given by the room it joins.
  void StartMemberTable();
  void CreateDefaultRoom();
  // The room panel.
  void ShowRoomLabels();
  void RefreshStartControls();
  SceneObject* MakeMemberRow(const RoomMember& member, SceneObject* container, const std::string& templateName);
  void PlaceMember(const RoomMember& member, bool writeTeams);
  SceneObject* TeamContainer(const std::string& team) const;
  void TintHost(std::int32_t number);
  void DropMemberRows();
  // Team moves (team_assignment.cpp).
  struct TeamMode;
  TeamMode DuoMode() const;
  TeamMode SquadMode() const;
  Sequence DuoTeamAssigned(std::int32_t team);
  Sequence SquadTeamAssigned(std::int32_t team);
  Sequence TeamAssigned(TeamMode mode, std::int32_t team);
  Sequence CheckTeamValidation(TeamMode mode);
  void MoveLocalRow(SceneObject* list, const std::string& team);
  void ShowOnlyMap(std::int32_t map);

  int defaultRoomDraws_ = 0;  // names drawn for the default room being created, 0 for none
  double nextConnect_ = 0;                     // unscaled time of the next connection attempt
  double retryWait_ = kFirstRetrySeconds;
  double firstConnectAt_ = -1;                 // when this visit's first connection was asked for
  bool connectionSettled_ = false;             // this visit's first connection was ready or failed
};

}  // namespace brakmoor
