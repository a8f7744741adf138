/*
 * Keeps the menu connected to the room service and takes the player into default or custom rooms.
 * OnFrame makes the first connection, retries lost ones and refreshes the timer and the service
 * notice. Button methods send requests to the room client, and the outcome arrives later in
 * callbacks such as OnRoomJoined, which decide what the menu shows. A default room moves on once a
 * second member is present, while a custom room lists its members in rows. The member table is
 * cleared of old values around each join or creation.
 */
#include "multiplayer/room_controller.h"

#include <algorithm>
#include <cstdio>

#include "multiplayer/chat_controller.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/menu_host.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "startup/session_renewal.h"

namespace brakmoor {

// Buttons reach these methods by the text names, so renaming a method means changing its entry and
// whatever refers to that name.
const CallTable* RoomController::calls() const {
  static const CallTable table({
      CallTable::Entry("CheckConnection", &RoomController::CheckConnection),
      CallTable::Entry("OnDefaultRoomStart", &RoomController::OnDefaultRoomStart),
      CallTable::Entry("OnCancelButtonClick", &RoomController::OnCancelButtonClick),
      CallTable::Entry("OnCustomRoomTabClick", &RoomController::OnCustomRoomTabClick),
      CallTable::Entry("OnCloseCustomRoom", &RoomController::OnCloseCustomRoom),
      CallTable::Entry("OnCreateRoomTabClick", &RoomController::OnCreateRoomTabClick),
      CallTable::Entry("CustomMapSelection", &RoomController::CustomMapSelection),
      CallTable::Entry("PlayerModeSelection", &RoomController::PlayerModeSelection),
      CallTable::Entry("OnCustomRoomCreateClick", &RoomController::OnCustomRoomCreateClick),
      CallTable::Entry("ActiveSearchRoomPanel", &RoomController::ActiveSearchRoomPanel),
      CallTable::Entry("SearchRoom", &RoomController::SearchRoom),
      CallTable::Entry("closeSearchRoom", &RoomController::closeSearchRoom),
      CallTable::Entry("RoomNameAssigned", &RoomController::RoomNameAssigned),
      CallTable::Entry("OnJoinRoomButton", &RoomController::OnJoinRoomButton),
      CallTable::Entry("OnLeaveClick", &RoomController::OnLeaveClick),
      CallTable::Entry("OnCustomRoomStart", &RoomController::OnCustomRoomStart),
      CallTable::Entry("OnJoinRoomButtonClicked", &RoomController::OnJoinRoomButtonClicked),
      CallTable::Entry("DeclineRoomInvitation", &RoomController::DeclineRoomInvitation),
      CallTable::Entry("ClearRoomInvitation", &RoomController::ClearRoomInvitation),
      CallTable::Entry("DeactivateRoomInvitation", &RoomController::DeactivateRoomInvitation),
      CallTable::Entry("DuoTeamSelection", &RoomController::DuoTeamSelection),
      CallTable::Entry("SquadTeamSelection", &RoomController::SquadTeamSelection),
  });
  return &table;
}

// Looked up on every use and possibly null, so each caller tests it.
RoomClient* RoomController::Client() const { return device().FindSubsystem<RoomClient>(); }

void RoomController::OnCreate() {
  playerInventory = Ref<MenuHost>(sceneObject().FindComponent<MenuHost>());
  inventorySfx = Ref<MenuSounds>(sceneObject().FindComponent<MenuSounds>());
  chatController = Ref<ChatController>(sceneObject().FindComponent<ChatController>());
}

// Paired with OnDisabled: callbacks are wanted only while this component is enabled.
void RoomController::OnEnabled() {
  if (RoomClient* client = Client()) client->Subscribe(*this, *this);
}

void RoomController::OnDisabled() {
  if (RoomClient* client = Client()) client->Unsubscribe(*this);
}

// ---- Connection, every frame

void RoomController::OnFrame() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (NetworkStatus) NetworkStatus->text = client ? client->StateText() : StateName(RoomClientState::Disconnected);
  // Runs before the early return, so the matchmaking labels follow countTiming even with no client
  // or hub.
  RunMatchmakingTimer();
  if (!client || !hub) return;
  // Happens once, after GameManager has finished getting its data; the flag is never cleared here.
  // KeepConnected takes over from then on.
  if (!makeStartupConnection && !hub->GettingData) {
    makeStartupConnection = true;
    firstConnectAt_ = WallSeconds();
    client->Connect();
    client->SetSceneSync(true);
  }
  // The member goes by the display name, whenever that changes.
  if (client->MemberName() != hub->displayName) client->SetMemberName(hub->displayName);
  if (makeStartupConnection) KeepConnected(*client);
  // Ends the quiet period of the first attempt, so a later loss is announced without waiting.
  if (client->IsReady()) connectionSettled_ = true;
  if (ServiceNotice) {
    const std::string text = ServiceNoticeText();
    ServiceNotice->text = text;
    ServiceNotice->sceneObject().SetActive(!text.empty());
  }
}

// A connection that is lost, or was never made, is made again after growing waits, whether
// or not it was ever ready; not while the player is being signed in again (a refused ticket
// would only be refused again), nor after that sign-in was refused.
void RoomController::KeepConnected(RoomClient& client) {
  if (client.State() != RoomClientState::Disconnected) {
    // The wait shrinks back only when the client is ready, not when it merely starts connecting. A
    // connection that keeps failing halfway therefore goes on waiting longer.
    if (client.IsReady()) retryWait_ = kFirstRetrySeconds;
    return;
  }
  const double now = WallSeconds();
  if (now < nextConnect_) return;
  // Returns without moving nextConnect_, so the attempt comes on the first frame after the renewal
  // has ended without a refusal.
  if (const SessionRenewal* renewal = SessionRenewal::Instance();
      renewal && (renewal->renewing() || !renewal->refusal().empty()))
    return;
  client.Connect();
  // The present wait is used before it is doubled. If the first were 2 seconds, the waits would
  // run 2, 4, 8 and so on up to kLongestRetrySeconds.
  nextConnect_ = now + retryWait_;
  retryWait_ = std::min(retryWait_ * 2, kLongestRetrySeconds);
}

// True while it is too early to call the service unreachable: before the first attempt, and then
// until it settles or kFirstConnectionWaitSeconds have passed.
bool RoomController::AwaitingFirstConnection() const {
  if (!makeStartupConnection) return true;  // the statistics come first
  return !connectionSettled_ && WallSeconds() - firstConnectAt_ < kFirstConnectionWaitSeconds;
}

// Gives one message, the most basic trouble first: a refused sign-in, a running one, the room
// service, then chat. Chat is judged only when the room client is ready, since OnConnected is what
// starts it. Empty text makes OnFrame hide the notice.
std::string RoomController::ServiceNoticeText() const {
  const RoomClient* client = Client();
  if (const SessionRenewal* renewal = SessionRenewal::Instance()) {
    if (!renewal->refusal().empty()) return "SIGNING IN AGAIN WAS REFUSED: " + renewal->refusal();
    if (renewal->renewing()) return "SIGNING IN AGAIN...";
  }
  if (!makeStartupConnection || AwaitingFirstConnection()) return "";
  if (!client || !client->IsReady()) return "ONLINE PLAY CANNOT BE REACHED. TRYING AGAIN...";
  if (chatController && chatController->Unreachable()) return "CHAT CANNOT BE REACHED. TRYING AGAIN...";
  return "";
}

void RoomController::OnDisconnected(DisconnectReason reason) {
  // A disconnect nobody asked for settles the first attempt as failed, so the notice can appear
  // before the waiting time is over. A requested one says nothing about the service.
  if (reason != DisconnectReason::Requested) connectionSettled_ = true;
}

// Applies countTiming to the labels and button every frame, so other methods need only set the
// flag.
void RoomController::RunMatchmakingTimer() {
  auto show = [](const auto& ref, bool on) {
    if (ref) ref->sceneObject().SetActive(on);
  };
  show(MatchmakingLabel, countTiming);
  show(MatchmakingText, countTiming);
  show(cancelButton, countTiming);
  if (countTiming) {
    matchmakingCounter += time().deltaTime;
    char text[32];
    // One decimal is shown: 12.34 seconds reads 12.3.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(matchmakingCounter));
    if (MatchmakingText) MatchmakingText->text = text;
  } else {
    // Cleared while idle, so the next search counts from zero.
    matchmakingCounter = 0;
    if (MatchmakingText) MatchmakingText->text.clear();
  }
}

void RoomController::CheckConnection() {
  if (RoomClient* client = Client()) client->Connect();
}

void RoomController::OnConnected() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (client && hub) client->SetMemberName(hub->displayName);
  // Chat is connected from here, after the member's name has been set from the hub.
  if (chatController) chatController->Connect();
}

void RoomController::LeaveLobbyIfIn() {
  if (RoomClient* client = Client(); client && client->InLobby()) client->LeaveLobby();
}

// Strips the local member's table down to the chosen character. Without this, values from an
// earlier room, such as a team, would go along into the next one. It edits the client's own table
// through a reference.
void RoomController::StartMemberTable() {
  RoomClient* client = Client();
  if (!client) return;
  PropertyTable& mine = client->LocalMemberProperties();
  std::erase_if(mine, [](const auto& entry) { return entry.first != ConstantString::PlayerSelectionKey; });
}

// ---- Default rooms

void RoomController::OnDefaultRoomStart() {
  if (inventorySfx) inventorySfx->CreateRoomUI();
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (!client || !hub) return;
  // Asks for any open room carrying the default property. If there is none, OnOpenRoomJoinFailed
  // creates one with the same property.
  client->JoinOpenRoom({{ConstantString::DefaultRoomProperty, std::string(ConstantString::DefaultRoomPropertyValue)}});
  StartMemberTable();
  PropertyTable& mine = client->LocalMemberProperties();
  // Whether or not a character was left in the table, it ends with a single entry, the avatar
  // equipped now.
  if (mine.contains(ConstantString::PlayerSelectionKey)) mine = PropertyTable{};
  mine[ConstantString::PlayerSelectionKey] = hub->equippedAvatar;
}

// Failing to find a room is the normal case for the first player, so it leads straight to creating
// one, with the count of drawn names started afresh.
void RoomController::OnOpenRoomJoinFailed(std::int16_t, const std::string&) {
  defaultRoomDraws_ = 0;
  CreateDefaultRoom();
}

void RoomController::CreateDefaultRoom() {
  RoomClient* client = Client();
  if (!client) return;
  RoomSettings settings;
  settings.memberLimit = kDefaultRoomLimit;
  settings.properties = {{ConstantString::DefaultRoomProperty, std::string(ConstantString::DefaultRoomPropertyValue)}};
  // The property is listed in the lobby as well, because it is the one OnDefaultRoomStart searches
  // by.
  settings.lobbyListedKeys = {ConstantString::DefaultRoomProperty};
  // The upper bound is excluded, hence the + 1: numbers run from 1 to 999999. Two devices can draw
  // the same one.
  const std::int32_t number = device().random().Range(1, 999999 + 1);
  ++defaultRoomDraws_;
  StartMemberTable();
  client->CreateRoom("Room" + std::to_string(number), settings);
}

// ---- Joining and leaving

void RoomController::RoomNameAssigned(std::string roomName) {
  // Only stores the name; OnJoinRoomButton uses it later.
  if (GameManager* hub = GameManager::Instance()) hub->RoomName = std::move(roomName);
}

void RoomController::OnJoinRoomButton() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (!client || !hub) return;
  LeaveLobbyIfIn();
  StartMemberTable();
  client->JoinRoom(hub->RoomName);
}

// Joins by the name passed in, leaving the one stored in GameManager untouched.
void RoomController::OnJoinRoomButtonClicked(std::string roomName) {
  log().Info(roomName);
  RoomClient* client = Client();
  if (!client) return;
  LeaveLobbyIfIn();
  StartMemberTable();
  client->JoinRoom(roomName);
}

void RoomController::OnRoomJoinFailed(std::int16_t, const std::string& message) { log().Info(message); }

// Handles this member's own arrival; later arrivals of others come through OnMemberEntered. The
// default property is tested first, so a room with both properties is treated as a default one,
// and a room with neither shows nothing.
void RoomController::OnRoomJoined() {
  defaultRoomDraws_ = 0;
  RoomClient* client = Client();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  GameManager* hub = GameManager::Instance();
  if (!room || !hub) return;
  log().Info("PlayerCount " + std::to_string(room->members.size()));
  PlayerEngagement* engagement = PlayerEngagement::Instance();
  if (room->properties.contains(ConstantString::DefaultRoomProperty)) {
    if (room->members.size() > 1) {
      countTiming = false;
      // Only the host loads the lobby scene, so the request is made once for the room and not by
      // each member.
      if (client->IsHost()) client->LoadRoomScene(kPlayersLobbyScene);
    } else {
      // Alone in the room: the timer runs until OnMemberEntered reports a second member or the
      // player cancels.
      countTiming = true;
    }
    if (engagement) engagement->SetGameModes(hub->VisitGameModes + 1);
    return;
  }
  if (!room->properties.contains(ConstantString::CustomRoomModeKey)) return;
  // A custom room adds 10 where a default one adds 1: from 3 the count goes to 13 instead of 4.
  if (engagement) engagement->SetGameModes(hub->VisitGameModes + 10);
  if (ChangeRoomScreenLoader) ChangeRoomScreenLoader->SetActive(false);
  if (playerInventory && InsideRoomPanel) playerInventory->ActivatePanel(InsideRoomPanel->name());
  ShowRoomLabels();
  const std::string mode = StringProperty(room->properties, ConstantString::PlayerModeKey).value_or("");
  if (SoloScrollBar) SoloScrollBar->SetActive(mode == ConstantString::Solo);
  if (DuoScrollBar) DuoScrollBar->SetActive(mode == ConstantString::Duo);
  if (SquadScrollBar) SquadScrollBar->SetActive(mode == ConstantString::Squad);
  hasPlayerListEntries = true;
  const std::vector<RoomMember> members = room->members;  // placing may send team changes
  for (const RoomMember& m : members) PlaceMember(m, true);
  RefreshStartControls();
}

// The member already waiting learns here that another came, while the newcomer gets OnRoomJoined.
// Both stop their timer, and whichever of them is host loads the scene.
void RoomController::OnMemberEntered(const RoomMember& member) {
  RoomClient* client = Client();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  if (!room) return;
  log().Info("PlayerCount " + std::to_string(room->members.size()));
  if (room->properties.contains(ConstantString::DefaultRoomProperty)) {
    if (room->members.size() > 1) {
      countTiming = false;
      if (client->IsHost()) client->LoadRoomScene(kPlayersLobbyScene);
    }
    return;
  }
  if (!room->properties.contains(ConstantString::CustomRoomModeKey)) return;
  ShowRoomLabels();
  PlaceMember(member, false);
  RefreshStartControls();
}

void RoomController::OnMemberLeft(const RoomMember& member) {
  RefreshStartControls();
  ShowRoomLabels();
  // A member without a row, as in a default room, needs nothing more. Otherwise the row object is
  // destroyed before its entry is erased, so the map keeps no handle to a dead object.
  auto it = playerListEntries.find(member.number);
  if (it == playerListEntries.end()) return;
  if (it->second) world().Destroy(*it->second);
  playerListEntries.erase(it);
}

// When the old host leaves, the new one needs the start button that only a host uses; every device
// moves the host's tint.
void RoomController::OnHostChanged(const RoomMember& host) {
  RoomClient* client = Client();
  if (client && host.number == client->LocalMemberNumber() && startButton) startButton->sceneObject().SetActive(true);
  TintHost(host.number);
}

// Hides the panels at once. The member rows stay until OnRoomLeft confirms that the room has been
// left.
void RoomController::OnLeaveClick() {
  if (inventorySfx) inventorySfx->InsideUI();
  if (playerInventory) playerInventory->ActivatePanel("");
  if (RoomClient* client = Client()) client->LeaveRoom();
}

void RoomController::OnCancelButtonClick() {
  // Hidden here directly so the display goes with the click; RunMatchmakingTimer would otherwise
  // do it on its next run.
  for (SceneObject* o : {MatchmakingLabel ? &MatchmakingLabel->sceneObject() : nullptr,
                        MatchmakingText ? &MatchmakingText->sceneObject() : nullptr,
                        cancelButton ? &cancelButton->sceneObject() : nullptr})
    if (o) o->SetActive(false);
  if (playerInventory) playerInventory->ActivatePanel("");
  // Must be cleared too, or the next frame would show the labels again and go on counting.
  countTiming = false;
  if (RoomClient* client = Client()) client->LeaveRoom();
}

// Placed in the callback so the rows go however the room was left, by either button.
void RoomController::OnRoomLeft() { DropMemberRows(); }

// The old character goes first, so an index outside the templates leaves nobody standing: with 4
// templates, 0 to 3 place one and 4 or -1 only clear.
void RoomController::PlaceStandingCharacter(std::int32_t characterIndex) {
  if (player) world().Destroy(*player);
  player.reset();
  if (characterIndex < 0 || characterIndex >= static_cast<std::int32_t>(playerTemplates.size())) return;
  Vector3 at;
  Quaternion facing;
  if (PlayerPosition) {
    at = PlayerPosition->transform().position();
    facing = PlayerPosition->transform().rotation();
  }
  player = Ref<SceneObject>(world().Spawn(playerTemplates[static_cast<std::size_t>(characterIndex)], at, facing));
}

}  // namespace brakmoor
