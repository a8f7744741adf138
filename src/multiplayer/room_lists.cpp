// RoomController: the custom room list of the lobby and the search by name.

#include "multiplayer/menu_host.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/room_controller.h"
#include "multiplayer/room_list_entry_initializer.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"

namespace brakmoor {
namespace {

// Turns the room service's lobby reports into clickable rows. cachedRoomList is the state behind
// the list: OnRoomListChanged merges each report into it and then builds roomListEntries anew from
// the whole cache. SearchRoom does not ask the service; it copies the texts and picture of a row
// already in the list, so a name is found only after a report has brought it. Opening the tab
// joins the lobby, which lets reports arrive, and leaving the lobby empties cache and rows
// together. A click on either kind of row ends in OnJoinRoomButtonClicked.
template <class T>
T* ChildOf(SceneObject& row, const char* name) {
  Transform* child = row.transform().Find(name);
  return child ? child->sceneObject().FindComponent<T>() : nullptr;
}

// A row from `templateName` under `content`, at scale 1.
SceneObject* MakeRow(World& world, const std::string& templateName, SceneObject* content) {
  SceneObject* row = world.Spawn(templateName);
  if (!row) return nullptr;
  if (content) row->transform().SetParent(&content->transform(), false);
  row->transform().SetLocalScale({1, 1, 1});
  return row;
}

// Clears the map as well as the scene, so later lookups by name cannot find a destroyed row.
// Entries whose Ref is empty are skipped.
void DestroyRows(World& world, std::map<std::string, Ref<SceneObject>>& rows) {
  for (auto& [name, row] : rows)
    if (row) world.Destroy(*row);
  rows.clear();
}

// The key's presence decides, whatever value it holds.
bool IsDefaultRoom(const PropertyTable& p) { return p.contains(ConstantString::DefaultRoomProperty); }

}  // namespace

void RoomController::OnCustomRoomTabClick() {
  if (playerInventory && CustomRoomPanel) playerInventory->ActivatePanel(CustomRoomPanel->name());
  if (RoomClient* client = Client(); client && !client->InLobby()) client->JoinLobby();
}

void RoomController::OnCloseCustomRoom() { LeaveLobbyIfIn(); }

void RoomController::OnLobbyLeft() {
  // The rows go with the map, or they would stay in the list with no room behind them.
  DestroyRows(world(), roomListEntries);
  // OnRoomListChanged adds to this cache and never starts it afresh, so rooms left here would come
  // back as rows at the first report after the next lobby visit.
  cachedRoomList.clear();
}

// A report is treated as a set of changes: a room it does not mention keeps its cached entry and
// gets a row again. All rows are destroyed first because the second loop spawns one for each
// cached room, and a kept row would appear twice.
void RoomController::OnRoomListChanged(const std::vector<ListedRoom>& rooms) {
  DestroyRows(world(), roomListEntries);
  log().Info("RoomUpdate");
  const std::string searched = RoomNameInputField ? RoomNameInputField->text() : std::string();
  for (const ListedRoom& r : rooms) {
    const bool isDefault = IsDefaultRoom(r.properties);
    log().Info(r.name + " " + std::to_string(r.memberLimit) + " " + (isDefault ? "True" : "False"));
    if (isDefault) continue;
    // A room must be open, listed and not removed to stay cached; failing one of the three takes
    // it out, so a room that closes leaves the list even though it still exists.
    if (r.open && r.listed && !r.removed) {
      cachedRoomList[r.name] = r;
      continue;
    }
    cachedRoomList.erase(r.name);
    if (auto it = searchRoomEntries.find(searched); it != searchRoomEntries.end()) {
      if (it->second) world().Destroy(*it->second);
      log().Info(searched + " room");
    }
  }
  for (const auto& [name, r] : cachedRoomList) {
    // The first loop skips default rooms without erasing them, so an entry cached before its room
    // gained the default property can still be here. This test keeps it from getting a row.
    if (IsDefaultRoom(r.properties)) continue;
    SceneObject* row = MakeRow(world(), RoomListEntryTemplate, CustomRoomListContent.get());
    if (!row) continue;
    if (auto* init = row->FindComponent<RoomListEntryInitializer>())
      init->Initialize(r.name, StringProperty(r.properties, ConstantString::PlayerModeKey).value_or(""),
                       r.memberCount, r.memberLimit,
                       StringProperty(r.properties, ConstantString::CustomRoomModeKey).value_or(""));
    if (auto* button = row->FindComponent<Button>()) {
      Ref<RoomController> self(*this);
      // The name is copied because r refers into cachedRoomList, where a later report may erase
      // the entry. The controller is held as a Ref and tested at the click, in case it has gone by
      // then.
      button->clickActions.Add([self, name = r.name] {
        if (RoomController* c = self.get()) c->OnJoinRoomButtonClicked(name);
      });
    }
    roomListEntries[name] = Ref<SceneObject>(row);
  }
  // A search row that is shown follows its room's row.
  auto search = searchRoomEntries.find(searched);
  auto listed = roomListEntries.find(searched);
  if (search != searchRoomEntries.end() && search->second && listed != roomListEntries.end() && listed->second) {
    SceneObject& from = *listed->second;
    SceneObject& to = *search->second;
    // Only the name and the member count are refreshed here; the mode text stays as SearchRoom
    // copied it.
    for (const char* text : {"RoomNameText", "RoomPlayersText"})
      if (auto* a = ChildOf<Label>(from, text); a)
        if (auto* b = ChildOf<Label>(to, text)) b->text = a->text;
    if (auto* a = ChildOf<Image>(from, "MapImage"))
      if (auto* b = ChildOf<Image>(to, "MapImage")) b->sprite = a->sprite;
    log().Info(searched);
  }
  if (CustomRoomNotAvailable) CustomRoomNotAvailable->SetActive(cachedRoomList.empty() && roomListEntries.empty());
}

void RoomController::ActiveSearchRoomPanel() {
  if (inventorySfx) inventorySfx->InsideUI();
  if (SearchRoomPanel) SearchRoomPanel->SetActive(true);
  if (SearchRoomNotAvailable) SearchRoomNotAvailable->SetActive(false);
}

void RoomController::SearchRoom() {
  if (inventorySfx) inventorySfx->InsideUI();
  DestroyRows(world(), searchRoomEntries);
  const std::string searched = RoomNameInputField ? RoomNameInputField->text() : std::string();
  auto listed = roomListEntries.find(searched);
  // The match is exact, including case: "Arena" does not find "arena". The row is needed as well
  // as the cache entry, since its labels and picture are the source of the copy.
  if (cachedRoomList.contains(searched) && listed != roomListEntries.end() && listed->second) {
    SceneObject& from = *listed->second;
    if (SceneObject* row = MakeRow(world(), SearchRoomEntryTemplate, SearchRoomListContent.get())) {
      for (const char* text : {"RoomNameText", "PlayerModeText", "RoomPlayersText"})
        if (auto* a = ChildOf<Label>(from, text))
          if (auto* b = ChildOf<Label>(*row, text)) b->text = a->text;
      if (auto* a = ChildOf<Image>(from, "MapImage"))
        if (auto* b = ChildOf<Image>(*row, "MapImage")) b->sprite = a->sprite;
      if (auto* button = row->FindComponent<Button>()) {
        Ref<RoomController> self(*this);
        button->clickActions.Add([self] {
          RoomController* c = self.get();
          if (c) c->OnJoinRoomButtonClicked(c->RoomNameInputField ? c->RoomNameInputField->text() : std::string());
        });
      }
      searchRoomEntries[searched] = Ref<SceneObject>(row);
    }
  }
  if (SearchRoomNotAvailable) SearchRoomNotAvailable->SetActive(searchRoomEntries.empty());
}

void RoomController::closeSearchRoom() {
  if (inventorySfx) inventorySfx->InsideUI();
  if (SearchRoomPanel) SearchRoomPanel->SetActive(false);
  if (SearchRoomNotAvailable) SearchRoomNotAvailable->SetActive(false);
  DestroyRows(world(), searchRoomEntries);
}

}  // namespace brakmoor
