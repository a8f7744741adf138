// RoomController: creating a custom room, the room panel with its member rows by team, and
// the host's start of the match.

#include <cctype>
#include <charconv>

#include "multiplayer/menu_host.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/room_controller.h"
#include "multiplayer/room_list_entry_initializer.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

// Creates custom rooms from the menu's choices and shows the joined room's members as rows sorted
// by team. Map and mode travel through the device preferences: opening the tab resets them, the
// selection methods overwrite them, and OnCustomRoomCreateClick reads them into the room's
// properties. Inside a room, playerListEntries holds the rows by member number, and the member's
// TeamKey property names the list a row belongs in. PlaceMember chooses a team by counting the
// children of those lists, so the scene itself is the record of how full a team is.
// OnCustomRoomStart then puts the equipped avatar into the member table and loads the match scene.
constexpr const char* kCustomMaps[] = {ConstantString::CustomRoomModeMap1, ConstantString::CustomRoomModeMap2,
                                       ConstantString::CustomRoomModeMap3, ConstantString::CustomRoomModeMap4};
constexpr const char* kModes[] = {ConstantString::Solo, ConstantString::Duo, ConstantString::Squad};

// True for an empty string too. The characters are taken as unsigned because std::isspace is
// undefined for negative values, which a plain char can give for non-ASCII text.
bool Blank(const std::string& s) {
  for (unsigned char ch : s)
    if (!std::isspace(ch)) return false;
  return true;
}

// Turns a zero-based list index into the one-based name stored under TeamKey: "DuoTeam" with index
// 0 gives "DuoTeam1". PlaceMember writes these names and TeamContainer compares against them, so
// both must keep using this function.
std::string TeamName(const char* prefix, std::size_t index) { return prefix + std::to_string(index + 1); }

}  // namespace

// ---- Creating a room

void RoomController::ShowOnlyMap(std::int32_t map) {
  // An index outside the list matches no picture and hides them all.
  for (std::size_t i = 0; i < Map.Item.size(); ++i)
    if (Map.Item[i].mapImage) Map.Item[i].mapImage->sceneObject().SetActive(static_cast<std::int32_t>(i) == map);
}

void RoomController::OnCreateRoomTabClick() {
  ShowOnlyMap(0);
  // Mode and map are stored anew at each opening because the creation reads them from the
  // preferences. Otherwise a choice from an earlier visit would go into the room while the first
  // map's picture is showing.
  device().prefs().WriteString(ConstantString::PlayerModeKey, ConstantString::Solo);
  device().prefs().WriteString(ConstantString::CustomRoomModeKey, ConstantString::CustomRoomModeMap1);
  if (playerInventory && CreateCustomRoomPanel) playerInventory->ActivatePanel(CreateCustomRoomPanel->name());
  if (ErrorMessage) ErrorMessage->sceneObject().SetActive(false);
  LeaveLobbyIfIn();
}

void RoomController::CustomMapSelection(std::int32_t map) {
  CustomMap = map;
  ShowOnlyMap(map);
  // The range test guards the index into kCustomMaps; for any other number the map stored before
  // stays in force.
  if (map >= 0 && map < 4) device().prefs().WriteString(ConstantString::CustomRoomModeKey, kCustomMaps[map]);
}

void RoomController::PlayerModeSelection(std::int32_t no) {
  if (no >= 0 && no < 3) device().prefs().WriteString(ConstantString::PlayerModeKey, kModes[no]);
}

void RoomController::OnCustomRoomCreateClick() {
  // Marks the coming request as a custom room, so that a taken name is reported to the player by
  // OnRoomCreationFailed instead of starting another default room.
  defaultRoomDraws_ = 0;
  if (inventorySfx) inventorySfx->CreateRoomUI();
  RoomClient* client = Client();
  if (!client) return;
  const std::string name = CustomRoomName ? CustomRoomName->text() : std::string();
  const std::string limitText = CustomRoomMaxPlayer ? CustomRoomMaxPlayer->captionText() : std::string();
  // std::from_chars reads leading digits and stops at the first other character, so "10" and "10
  // players" both give 10. Empty text, text starting with a letter or space, and a number too
  // large for 32 bits all end as -1.
  std::int32_t limit = 0;
  // Not a whole number: the service is asked for a room of its own limit, and says no if it must.
  if (std::from_chars(limitText.data(), limitText.data() + limitText.size(), limit).ec != std::errc()) limit = -1;
  RoomSettings settings;
  settings.memberLimit = limit;
  settings.properties = {
      {ConstantString::CustomRoomModeKey, device().prefs().ReadString(ConstantString::CustomRoomModeKey)},
      {ConstantString::PlayerModeKey, device().prefs().ReadString(ConstantString::PlayerModeKey)}};
  // OnRoomListChanged reads both keys from the lobby's entries to fill a row, so they have to be
  // named here as well as set in the properties.
  settings.lobbyListedKeys = {ConstantString::CustomRoomModeKey, ConstantString::PlayerModeKey};
  StartMemberTable();
  client->CreateRoom(name, settings);
}

// Serves both kinds of room, told apart by defaultRoomDraws_. With a limit of five, a taken name
// is drawn again while the count is 1 to 4; at 5, or on any other error, the count returns to 0
// and the message is shown. A custom room has the count at 0 and goes straight to the message.
void RoomController::OnRoomCreationFailed(std::int16_t code, const std::string& message) {
  // A default room whose drawn name another room holds is made again under a new name.
  if (defaultRoomDraws_ > 0 && code == room_error::kNameTaken && defaultRoomDraws_ < kDefaultRoomNameDraws) {
    log().Info("Room name taken, drawing another");
    CreateDefaultRoom();
    return;
  }
  if (defaultRoomDraws_ > 0) log().Error("Default room not created: " + message);
  defaultRoomDraws_ = 0;
  if (!ErrorMessage) return;
  ErrorMessage->sceneObject().SetActive(true);
  ErrorMessage->text = Blank(message) ? "Room Creation Failed, Please Retry" : message;
}

// ---- The room panel

void RoomController::ShowRoomLabels() {
  RoomClient* client = Client();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  if (!room) return;
  if (RoomName) RoomName->text = "ROOM NAME: " + room->name;
  if (playerMode) playerMode->text = StringProperty(room->properties, ConstantString::PlayerModeKey).value_or("");
  if (RoomPlayer)
    RoomPlayer->text =
        "PLAYERS: " + std::to_string(room->members.size()) + " / " + std::to_string(room->memberLimit);
}

// Outside a room the count is 0, so the start button is hidden and the requirement shown. With
// four members everyone sees the requirement; with five it disappears, and only the host gets the
// button.
void RoomController::RefreshStartControls() {
  RoomClient* client = Client();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  const std::size_t count = room ? room->members.size() : 0;
  if (startButton)
    startButton->sceneObject().SetActive(client && client->IsHost() && count >= static_cast<std::size_t>(kMembersToStart));
  if (RoomStartRequirement) RoomStartRequirement->SetActive(count < static_cast<std::size_t>(kMembersToStart));
}

SceneObject* RoomController::MakeMemberRow(const RoomMember& member, SceneObject* container,
                                          const std::string& templateName) {
  // When the template gives no row, the method returns before touching playerListEntries, and a
  // row the member already had stays in place.
  SceneObject* row = world().Spawn(templateName);
  if (!row) return nullptr;
  if (container) row->transform().SetParent(&container->transform(), false);
  row->transform().SetLocalScale({1, 1, 1});
  if (auto* init = row->FindComponent<PlayerListEntryInitializer>()) init->Initialize(member.number, member.name);
  // The member's earlier row is destroyed before its entry is overwritten; afterwards nothing
  // would refer to it, and it would stay in its list, taking up a place in the team.
  if (auto old = playerListEntries.find(member.number); old != playerListEntries.end() && old->second)
    world().Destroy(*old->second);
  playerListEntries[member.number] = Ref<SceneObject>(row);
  // Has to follow the assignment above, because TintHost finds the row through playerListEntries.
  if (member.isHost) TintHost(member.number);
  return row;
}

// First fit: a team takes another member while its list holds fewer children than the team's
// size (two in DUO, four in SQUAD), so no team grows past its size; a
// member none takes goes without a row, and (when the local device places everyone on
// joining) the local member moves to the solo list.
void RoomController::PlaceMember(const RoomMember& member, bool writeTeams) {
  RoomClient* client = Client();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  if (!room) return;
  const std::string mode = StringProperty(room->properties, ConstantString::PlayerModeKey).value_or("");
  if (mode == ConstantString::Solo) {
    MakeMemberRow(member, SoloPlayerListContent.get(), SoloPlayerEntryTemplate);
    return;
  }
  const bool duo = mode == ConstantString::Duo;
  if (!duo && mode != ConstantString::Squad) return;
  const std::size_t teams = duo ? DuoTeamContent.size() : SquadTeamContent.size();
  const std::size_t capacity = duo ? kDuoTeamRows : kSquadTeamRows;
  for (std::size_t t = 0; t < teams; ++t) {
    SceneObject* list = duo ? DuoTeamContent[t].get() : SquadTeamContent[t].get();
    // Every child of the list counts as a member, so any other object placed under it would use up
    // a place. In DUO, with lists holding 2, 2 and 1 children, the first two are passed over and
    // the member joins index 2, written as "DuoTeam3".
    if (!list || list->transform().childCount() >= capacity) continue;
    MakeMemberRow(member, list, TeamPlayerEntryTemplate);
    if (writeTeams)
      client->SetMemberProperties(member.number, {{ConstantString::TeamKey, TeamName(duo ? "DuoTeam" : "SquadTeam", t)}});
    return;
  }
  // Reached only when every team list is full or unset. Without writeTeams the member simply gets
  // a row in the solo list, and no property is written.
  SceneObject* solo = duo ? SoloTeamInDuoContent.get() : SoloInSquadTeamContent.get();
  if (!writeTeams) {
    MakeMemberRow(member, solo, TeamPlayerEntryTemplate);
    return;
  }
  // The hidden row is still entered in playerListEntries, so OnMemberPropertiesChanged can show it
  // and move it into a list once the member's team is reported.
  SceneObject* row = MakeMemberRow(member, nullptr, TeamPlayerEntryTemplate);
  if (row) row->SetActive(false);  // outside every list
  const std::int32_t local = client->LocalMemberNumber();
  if (auto mine = playerListEntries.find(local); mine != playerListEntries.end() && mine->second && solo) {
    // When the member being placed is the local one, this is the very row hidden a moment ago, so
    // it must be made visible again.
    mine->second->SetActive(true);
    mine->second->transform().SetParent(&solo->transform(), false);
  }
  client->SetMemberProperties(
      local, {{ConstantString::TeamKey, std::string(duo ? ConstantString::SoloInDuoTeam : ConstantString::SoloInSquadTeam)}});
}

// Gives null for an empty or unknown name and for a list not set in the scene;
// OnMemberPropertiesChanged then leaves the row where it is.
SceneObject* RoomController::TeamContainer(const std::string& team) const {
  if (team == ConstantString::SoloInDuoTeam) return SoloTeamInDuoContent.get();
  if (team == ConstantString::SoloInSquadTeam) return SoloInSquadTeamContent.get();
  for (std::size_t t = 0; t < DuoTeamContent.size(); ++t)
    if (team == TeamName("DuoTeam", t)) return DuoTeamContent[t].get();
  for (std::size_t t = 0; t < SquadTeamContent.size(); ++t)
    if (team == TeamName("SquadTeam", t)) return SquadTeamContent[t].get();
  return nullptr;
}

void RoomController::OnMemberPropertiesChanged(const RoomMember& member, const std::vector<std::string>& changedKeys) {
  // Other properties, such as the avatar selection, change without any effect on the rows.
  if (std::find(changedKeys.begin(), changedKeys.end(), ConstantString::TeamKey) == changedKeys.end()) return;
  auto row = playerListEntries.find(member.number);
  if (row == playerListEntries.end() || !row->second) return;
  SceneObject* list = TeamContainer(StringProperty(member.properties, ConstantString::TeamKey).value_or(""));
  if (!list) return;
  row->second->SetActive(true);
  row->second->transform().SetParent(&list->transform(), false);
}

void RoomController::OnMemberRenamed(const RoomMember& member) {
  auto row = playerListEntries.find(member.number);
  if (row == playerListEntries.end() || !row->second) return;
  // Initialize writes only the texts, so a host's row keeps its tint through a rename.
  if (auto* init = row->second->FindComponent<PlayerListEntryInitializer>()) init->Initialize(member.number, member.name);
}

void RoomController::TintHost(std::int32_t number) {
  auto it = playerListEntries.find(number);
  if (it == playerListEntries.end() || !it->second) return;
  SceneObject& row = *it->second;
  if (auto* image = row.FindComponent<Image>()) image->color = MasterClientImageColor;
  for (Label* text : row.FindComponentsBelow<Label>()) text->color = MasterClientTextColor;
}

void RoomController::DropMemberRows() {
  for (auto& [number, row] : playerListEntries)
    if (row) world().Destroy(*row);
  playerListEntries.clear();
  // Lowered together with the clearing, since an empty map alone would not tell being outside a
  // custom room from being in one with no rows yet.
  hasPlayerListEntries = false;
}

void RoomController::OnCustomRoomStart() {
  if (inventorySfx) inventorySfx->CreateRoomUI();
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (!client || !hub) return;
  // Taken by reference, so the changes below go directly into the client's own table, and they are
  // made before the scene load is asked for.
  PropertyTable& mine = client->LocalMemberProperties();
  mine.erase(ConstantString::PlayerSelectionKey);
  mine[ConstantString::PlayerSelectionKey] = hub->equippedAvatar;
  const JoinedRoom* room = client->ThisRoom();
  if (room && room->properties.contains(ConstantString::CustomRoomModeKey)) {
    if (StartRoomScreenLoader) StartRoomScreenLoader->SetActive(true);
    client->LoadRoomScene(kPlayerRoomScene);
  } else {
    // Reached with no joined room, or with one lacking the map property. No scene is loaded,
    // though the avatar has already been written to the member table.
    log().Info("Not in Default Room");
  }
}

}  // namespace brakmoor
