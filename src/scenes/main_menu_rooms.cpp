// The room panels of the main menu: the custom room list with its search, room creation,
// and the room panel with its member lists by team.

#include "menu/player_inventory_ui.h"
#include "multiplayer/room_controller.h"
#include "multiplayer/room_list_entry_initializer.h"
#include "platform/catalog.h"
#include "platform/ui/binding.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"

namespace brakmoor::menu_scene {
namespace {

using ui::Place;

// These texts serve twice: as the key RegisterRoomTemplates files each row under, and as the
// template name the panels hand to the RoomController. Use the constants in both places, since a
// text that differs in one of them would name a template that was never registered here.
constexpr const char* kRoomRow = "RoomListRow";
constexpr const char* kSearchRow = "SearchRoomRow";
constexpr const char* kSoloRow = "SoloPlayerRow";
constexpr const char* kTeamRow = "TeamPlayerRow";

// A room of the custom room list or of the search: name, mode, members and the map picture.
SceneObject& RoomRow(World& w, const char* name) {
  SceneObject& row = w.CreateObject(name);
  // The height of 72 fits in the row height of 80 that both room lists pass to ListContent; change
  // them together.
  row.Attach<UiRect>().sizeOverAnchors = {1400, 72};
  row.Attach<Image>().color = {0.18f, 0.22f, 0.18f, 1};
  row.Attach<Button>();
  auto& init = row.Attach<RoomListEntryInitializer>();
  // The columns are fractions of the row: the name up to 0.45, the mode up to 0.65, the members up
  // to 0.85. At 1400 wide that is 630, 280 and 280 units. The picture takes 0.86 to 0.99, which
  // leaves a thin gap on either side of it.
  init.RoomName = Ref<Label>(ui::Text(row, "RoomNameText", "", Place{{0, 0}, {0.45f, 1}, {0, 0}, {0, 0}}, 26));
  init.PlayerMode = Ref<Label>(ui::Text(row, "PlayerModeText", "", Place{{0.45f, 0}, {0.65f, 1}, {0, 0}, {0, 0}}, 26));
  init.RoomPlayer = Ref<Label>(ui::Text(row, "RoomPlayersText", "", Place{{0.65f, 0}, {0.85f, 1}, {0, 0}, {0, 0}}, 26));
  init.MapImage = Ref<Image>(ui::Picture(row, "MapImage", "map1", Place{{0.86f, 0.1f}, {0.99f, 0.9f}, {0, 0}, {0, 0}}));
  return row;
}

// A member of the room panel: its number on a background, and its member name.
SceneObject& MemberRow(World& w, const char* name, float width) {
  SceneObject& row = w.CreateObject(name);
  // The caller picks the width: 1400 for the solo list, 200 for the team lists, whose windows are
  // 210 wide. The height of 56 fits in the 60 that the member lists pass as their row height.
  row.Attach<UiRect>().sizeOverAnchors = {width, 56};
  row.Attach<Image>().color = {0.18f, 0.22f, 0.18f, 1};
  auto& init = row.Attach<PlayerListEntryInitializer>();
  // A shade over the row's own colour, so the number reads on the host's highlight too.
  SceneObject& back = ui::Panel(row, "Number background", Place{{0, 0}, {0.2f, 1}, {0, 0}, {0, 0}}, {0, 0, 0, 0.3f});
  // The number is a child of the shade, so filling its parent gives it only the first fifth: 280
  // units of a solo row, 40 of a team row.
  init.actorNumber = Ref<Label>(ui::Text(back, "PlayerActorText", "", Place::Fill(), 24));
  init.playerName = Ref<Label>(ui::Text(row, "PlayerNameText", "", Place{{0.22f, 0}, {1, 1}, {0, 0}, {0, 0}}, 24));
  return row;
}

// The input component goes on the same object as its pale background, so the object reached from
// the returned field is the whole box.
InputField& Field(SceneObject& parent, const std::string& name, Place place) {
  return ui::Panel(parent, name, place, {1, 1, 1, 0.15f}).Attach<InputField>();
}

void BuildCustomRooms(Context& c) {
  RoomController& p = c.roomController;
  SceneObject& panel = ContentPanel(c, "CustomRoomPanel", "CUSTOM ROOMS");
  // The menu and the room controller each keep a reference to this one panel; whoever replaces the
  // panel must set both.
  c.ui.CustomRoomPanel = Ref<SceneObject>(panel);
  p.CustomRoomPanel = Ref<SceneObject>(panel);
  SceneObject& list = ui::Panel(panel, "CustomRoomList", Place::At({0, -60}, {1500, 580}), {0.12f, 0.14f, 0.12f, 1});
  p.CustomRoomListContent =
      Ref<SceneObject>(ListContent(list, "CustomRoomListContent", Place::Fill(), 80));
  // The notice hangs from the list panel and not from the scrolling content, so it neither moves
  // with the rows nor counts as one of them. It starts shown, over a list that has no rows yet.
  p.CustomRoomNotAvailable = Ref<SceneObject>(
      ui::Text(list, "CustomRoomNotAvailable", "NO ROOMS OPEN", Place::At({0, 0}, {800, 60}), 32).sceneObject());
  p.RoomListEntryTemplate = kRoomRow;
  p.SearchRoomEntryTemplate = kSearchRow;
  // ContentPanel made this button and bound it to the menu's AllTabClose; here the controller's
  // own closing is bound to the same button. The lookup goes by name, so the two places must agree
  // on "CloseButton": if it is not found, the controller's binding is silently left out.
  if (Transform* close = panel.transform().Find("CloseButton"))
    BindClick(*close->sceneObject().FindComponent<Button>(), p, "OnCloseCustomRoom");
  BindClick(ui::ButtonWith(panel, "SearchRoomButton", "SEARCH", Place::At({500, 280}, {260, 64})), p,
            "ActiveSearchRoomPanel");

  // Built after the list and filled opaquely, the search covers the list where they overlap. It is
  // a child of the custom room panel, so it belongs to that panel and not to the canvas.
  SceneObject& search = ui::Panel(panel, "SearchRoomPanel", Place::At({0, -40}, {1200, 600}), {0.1f, 0.12f, 0.1f, 1});
  p.SearchRoomPanel = Ref<SceneObject>(search);
  p.RoomNameInputField = Ref<InputField>(Field(search, "RoomNameInputField", Place::At({-150, 230}, {700, 60})));
  // Operations are given as text, which the compiler does not check against the controller. The
  // spelling must match exactly, down to the small first letter of closeSearchRoom.
  BindClick(ui::ButtonWith(search, "SearchButton", "SEARCH", Place::At({380, 230}, {260, 60})), p, "SearchRoom");
  BindClick(ui::ButtonWith(search, "CloseButton", "X", Place::At({560, 260}, {70, 60})), p, "closeSearchRoom");
  p.SearchRoomListContent =
      Ref<SceneObject>(ListContent(search, "SearchRoomListContent", Place::At({0, -40}, {1100, 400}), 80));
  p.SearchRoomNotAvailable = Ref<SceneObject>(
      ui::Text(search, "SearchRoomNotAvailable", "NO SUCH ROOM", Place::At({0, -40}, {600, 60}), 30).sceneObject());
  // Hidden only after the references are stored: the controller reaches both objects through them,
  // not by searching.
  p.SearchRoomNotAvailable->SetActive(false);
  search.SetActive(false);
}

void BuildCreateRoom(Context& c) {
  RoomController& p = c.roomController;
  SceneObject& panel = ContentPanel(c, "CreateCustomRoomPanel", "CREATE ROOM");
  c.ui.CreateCustomRoomPanel = Ref<SceneObject>(panel);
  p.CreateCustomRoomPanel = Ref<SceneObject>(panel);
  ui::Text(panel, "RoomNameCaption", "ROOM NAME", Place::At({-560, 250}, {300, 50}), 26);
  p.CustomRoomName = Ref<InputField>(Field(panel, "CustomRoomName", Place::At({-80, 250}, {600, 60})));
  p.CustomRoomName->characterLimit = 20;
  ui::Text(panel, "MaxPlayerCaption", "PLAYERS", Place::At({360, 250}, {200, 50}), 26);
  SceneObject& limit = ui::Panel(panel, "CustomRoomMaxPlayer", Place::At({560, 250}, {160, 60}), {1, 1, 1, 0.15f});
  auto& dropdown = limit.Attach<Dropdown>();
  dropdown.options = {"5", "10", "15", "20"};
  p.CustomRoomMaxPlayer = Ref<Dropdown>(dropdown);
  // The index i ties the parts together: picture "map1" is Map.Item[0], and its button sends 0.
  // The pictures stand at x -540, -180, 180 and 540, which leaves 40 units between neighbours 320
  // wide.
  for (int i = 0; i < 4; ++i) {
    Image& map = ui::Picture(panel, "Map" + std::to_string(i), "map" + std::to_string(i + 1),
                             Place::At({-540.0f + 360.0f * static_cast<float>(i), 45}, {320, 240}));
    map.sceneObject().Attach<Button>();
    // One map shows at a time, the first to begin with. The choosing buttons below are separate
    // objects, so a map whose picture is hidden can still be picked.
    map.sceneObject().SetActive(i == 0);
    p.Map.Item.push_back({Ref<Image>(map)});
    BindClick(ui::ButtonWith(panel, "MapButton" + std::to_string(i), "MAP " + std::to_string(i + 1),
                             Place::At({-540.0f + 360.0f * static_cast<float>(i), -110}, {200, 60})),
              p, "CustomMapSelection", {std::int32_t{i}});
  }
  // The position in this array is the argument sent: SOLO 0, DUO 1, SQUAD 2. Reordering the texts
  // would change what the controller receives for each mode.
  const char* modes[] = {"SOLO", "DUO", "SQUAD"};
  for (int i = 0; i < 3; ++i)
    BindClick(ui::ButtonWith(panel, std::string(modes[i]) + "Button", modes[i],
                             Place::At({-400.0f + 260.0f * static_cast<float>(i), -220}, {220, 70})),
              p, "PlayerModeSelection", {std::int32_t{i}});
  BindClick(ui::ButtonWith(panel, "CreateButton", "CREATE", Place::At({500, -220}, {300, 90})), p,
            "OnCustomRoomCreateClick");
  p.ErrorMessage = Ref<Label>(ui::Text(panel, "CreateRoomErrorMessage", "", Place::At({0, -320}, {1200, 50}), 26));
  p.ErrorMessage->sceneObject().SetActive(false);
}

void BuildInsideRoom(Context& c) {
  RoomController& p = c.roomController;
  SceneObject& panel = ContentPanel(c, "InsideRoomPanel", "ROOM");
  c.ui.InsideRoomPanel = Ref<SceneObject>(panel);
  p.InsideRoomPanel = Ref<SceneObject>(panel);
  p.RoomName = Ref<Label>(ui::Text(panel, "RoomName", "", Place::At({-450, 280}, {600, 50}), 28));
  p.playerMode = Ref<Label>(ui::Text(panel, "playerMode", "", Place::At({50, 280}, {300, 50}), 28));
  p.RoomPlayer = Ref<Label>(ui::Text(panel, "RoomPlayer", "", Place::At({450, 280}, {400, 50}), 28));
  // This line starts shown and the start button below starts hidden; the controller holds
  // references to both.
  p.RoomStartRequirement = Ref<SceneObject>(ui::Text(panel, "RoomStartRequirement", "FIVE PLAYERS ARE NEEDED TO START",
                                                    Place::At({-200, -350}, {900, 50}), 24)
                                               .sceneObject());
  // Below the member lists, clear of them (the lists are drawn over what they overlap).
  p.startButton = Ref<Button>(ui::ButtonWith(panel, "StartButton", "START", Place::At({400, -352}, {260, 76})));
  BindClick(*p.startButton, p, "OnCustomRoomStart");
  p.startButton->sceneObject().SetActive(false);
  BindClick(ui::ButtonWith(panel, "LeaveButton", "LEAVE", Place::At({640, -352}, {200, 76})), p, "OnLeaveClick");
  p.SoloPlayerEntryTemplate = kSoloRow;
  p.TeamPlayerEntryTemplate = kTeamRow;

  // The three areas share one rectangle, so only one may show at a time. Solo is left active; duo
  // and squad are switched off once they are built.
  auto area = [&](const char* name) -> SceneObject& {
    return ui::Panel(panel, name, Place::At({0, -30}, {1500, 540}), {0.12f, 0.14f, 0.12f, 1});
  };
  SceneObject& solo = area("SoloScrollBar");
  p.SoloScrollBar = Ref<SceneObject>(solo);
  p.SoloPlayerListContent =
      Ref<SceneObject>(ListContent(solo, "SoloPlayerListContent", Place::Fill(), 60));

  SceneObject& duo = area("DuoScrollBar");
  p.DuoScrollBar = Ref<SceneObject>(duo);
  p.SoloTeamInDuoContent =
      Ref<SceneObject>(ListContent(duo, "SoloTeamInDuoContent", Place::At({-600, 0}, {280, 500}), 60));
  // Two rows of five: t 0 to 4 at y 130, t 5 to 9 at y -130, with 20 units between the columns.
  // For example t = 7 is DuoTeam8Content at x 160, y -130, stored at index 7, while its button
  // sends 8.
  for (int t = 0; t < 10; ++t)
    p.DuoTeamContent[static_cast<std::size_t>(t)] = Ref<SceneObject>(ListContent(
        duo, "DuoTeam" + std::to_string(t + 1) + "Content",
        Place::At({-300.0f + 230.0f * static_cast<float>(t % 5), t < 5 ? 130.0f : -130.0f}, {210, 240}), 60));
  // Team buttons sit beside the lists, never in them: the team limits count every child.
  for (int t = 0; t < 10; ++t)
    BindClick(ui::ButtonWith(duo, "DuoTeam" + std::to_string(t + 1) + "Button", "TEAM " + std::to_string(t + 1),
                             Place::At({-300.0f + 230.0f * static_cast<float>(t % 5), t < 5 ? 265.0f : 5.0f}, {200, 28})),
              p, "DuoTeamSelection", {std::int32_t{t + 1}});
  // Players without a team get a named constant of the controller in place of a team number; the
  // team buttons send 1 to 10.
  BindClick(ui::ButtonWith(duo, "SoloInDuoButton", "SOLO", Place::At({-600, 265}, {200, 28})), p, "DuoTeamSelection",
            {RoomController::kDuoSoloSelection});
  duo.SetActive(false);

  SceneObject& squad = area("SquadScrollBar");
  p.SquadScrollBar = Ref<SceneObject>(squad);
  p.SoloInSquadTeamContent =
      Ref<SceneObject>(ListContent(squad, "SoloInSquadTeamContent", Place::At({-600, 0}, {280, 500}), 60));
  // Five teams in a single row of tall lists, x -300 to 620. As in the duo area, the array counts
  // from 0 and the button arguments from 1.
  for (int t = 0; t < 5; ++t)
    p.SquadTeamContent[static_cast<std::size_t>(t)] =
        Ref<SceneObject>(ListContent(squad, "SquadTeam" + std::to_string(t + 1) + "Content",
                                    Place::At({-300.0f + 230.0f * static_cast<float>(t), 0}, {210, 500}), 60));
  for (int t = 0; t < 5; ++t)
    BindClick(ui::ButtonWith(squad, "SquadTeam" + std::to_string(t + 1) + "Button", "TEAM " + std::to_string(t + 1),
                             Place::At({-300.0f + 230.0f * static_cast<float>(t), 265}, {200, 28})),
              p, "SquadTeamSelection", {std::int32_t{t + 1}});
  BindClick(ui::ButtonWith(squad, "SoloInSquadButton", "SOLO", Place::At({-600, 265}, {200, 28})), p,
            "SquadTeamSelection", {RoomController::kSquadSoloSelection});
  squad.SetActive(false);
  // The same values as tabDown and tabTextDown in the scene's Colours, written out again here; a
  // change of the menu's highlight has to be made in both places.
  p.MasterClientImageColor = {0.85f, 0.65f, 0.2f, 1};
  p.MasterClientTextColor = {0.08f, 0.08f, 0.08f, 1};
}

}  // namespace

// Each entry is a function that builds a fresh row when called, so nothing is created at
// registration. The key is also the name of the created object.
void RegisterRoomTemplates(Catalog& catalog) {
  catalog.AddTemplate(kRoomRow, [](World& w) -> SceneObject& { return RoomRow(w, kRoomRow); });
  catalog.AddTemplate(kSearchRow, [](World& w) -> SceneObject& { return RoomRow(w, kSearchRow); });
  catalog.AddTemplate(kSoloRow, [](World& w) -> SceneObject& { return MemberRow(w, kSoloRow, 1400); });
  catalog.AddTemplate(kTeamRow, [](World& w) -> SceneObject& { return MemberRow(w, kTeamRow, 200); });
}

// Fills in the controller and the menu through the context, so both components must already be
// attached. Each panel starts hidden by ContentPanel.
void BuildRoomPanels(Context& c) {
  BuildCustomRooms(c);
  BuildCreateRoom(c);
  BuildInsideRoom(c);
}

}  // namespace brakmoor::menu_scene
