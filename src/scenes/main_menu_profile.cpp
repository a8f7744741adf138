// The profile side of the main menu: the mission board, leaderboards, friends, messages,
// settings and the player's statistics.

#include <string>
#include <string_view>
#include <utility>

#include "menu/desktop_settings_page.h"
#include "menu/key_bindings.h"
#include "menu/key_bindings_page.h"
#include "menu/menu_tables.h"
#include "menu/player_inventory_ui.h"
#include "menu/share_script.h"
#include "multiplayer/chat_controller.h"
#include "multiplayer/room_controller.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"

namespace brakmoor::menu_scene {
namespace {

// What a player reads on the settings' controls whose objects are named for scripts.
std::string PlayerLabel(std::string_view objectName) {
  // Only names whose on-screen text differs from the object name need an entry. The table is built
  // once, on the first call, and its views point at string literals, so they stay valid for the
  // whole run.
  static const std::pair<std::string_view, std::string_view> kLabels[] = {
      {"NorthUp", "NORTH UP"},
      {"Rotating", "ROTATING"},
      {"FixedJoystick", "FIXED JOYSTICK"},
      {"FloatingJoystick", "FLOATING JOYSTICK"},
      {"VariableJoystick", "VARIABLE JOYSTICK"},
      {"RateUsButton", "RATE US"},
      {"PrivacyPolicyButton", "PRIVACY POLICY"},
      {"TermsConditionsButton", "TERMS & CONDITIONS"},
      {"FacebookButton", "FACEBOOK"},
      {"ShareButton", "SHARE"},
  };
  for (const auto& [name, label] : kLabels)
    if (name == objectName) return std::string(label);
  // A name with no entry is shown as it stands, so a new control still gets a caption before
  // anyone adds its label here.
  return std::string(objectName);
}

using ui::Place;
using P = PlayerInventoryUI;

// A header tab (image with the label "Text") and the page it shows.
struct Page {
  // Both members are references into the scene, so a Page can be copied freely but must be filled
  // when it is made. The builders keep it only while they run and store Refs on the menu for later
  // use.
  Image& tab;
  SceneObject& page;
};
// Builds tab `i` of `count` and its page under `parent`. The tab gets a Button with no action, so
// each caller has to bind it. Index 0 is the page shown at the start, so a header needs exactly
// one tab built with 0.
Page HeaderPage(Context& c, SceneObject& parent, const std::string& name, const std::string& caption, int i, int count) {
  // The tabs share a strip 1400 wide centred on the panel. With four tabs, width is 350: the
  // centres fall at -525, -175, 175 and 525, and each tab is drawn 330 wide, which leaves a gap of
  // 20. `count` must not be zero.
  const float width = 1400.0f / static_cast<float>(count);
  Image& tab =
      ui::Picture(parent, name + "Tab", "tab",
                  Place::At({-700 + width * (static_cast<float>(i) + 0.5f), 280}, {width - 20, 70}), c.ui.headerTabDown);
  // The first page is chosen to begin with: filled, its label dark on the fill.
  tab.fillCenter = i == 0;
  ui::Text(tab.sceneObject(), "Text", caption, Place::Fill(), 28).color = i == 0 ? c.ui.tabTextDown : c.ui.tabTextUp;
  // The callers look this Button up with FindComponent and dereference the result at once, so it
  // has to be attached before the Page is returned.
  tab.sceneObject().Attach<Button>();  // bound with the panel's own operations
  // The pages of one header all take this same rectangle, so they lie on top of each other and
  // only one should be active at a time.
  SceneObject& page = ui::Panel(parent, name + "Page", Place::At({0, -60}, {1500, 580}), {0.12f, 0.14f, 0.12f, 1});
  page.SetActive(i == 0);
  return {tab, page};
}

// Builds the three mission boards from one table. Each claim button calls its board's own
// operation with the mission's index, and its image is appended to that board's list on the menu.
void BuildMissions(Context& c) {
  SceneObject& panel = ContentPanel(c, "MissionPanel", "MISSIONS");
  c.ui.missionPanel = Ref<SceneObject>(panel);
  // `buttons` is a pointer to member: it says which of the menu's lists receives this board's
  // claim buttons, so one loop can serve all three boards.
  struct Board {
    const char* name;
    const char* caption;
    menu::MissionList list;
    std::vector<MissionButtonItems> P::*buttons;
    const char* claim;
  };
  const Board boards[] = {
      {"CampaignMissions", "CAMPAIGN", menu::MissionList::Campaign, &P::_campMissionButton, "OnCampMissionClaim"},
      {"SurvivalMissions", "SURVIVAL", menu::MissionList::Survival, &P::_survMissionButton, "OnSurvMissionClaim"},
      {"MultiplayerMissions", "MULTIPLAYER", menu::MissionList::Multiplayer, &P::_mulMissionButton,
       "OnMulMissionClaim"}};
  // `b` is the tab's place in the header, the argument of OnMissionTabClick and, as one entry is
  // appended per pass, the position in _missionItem. Reordering the table moves all three
  // together, but the operation then receives different numbers for the same boards.
  for (int b = 0; b < 3; ++b) {
    Page p = HeaderPage(c, panel, boards[b].name, boards[b].caption, b, 3);
    c.ui._missionItem.push_back({Ref<Image>(p.tab), Ref<SceneObject>(p.page)});
    Bind(*p.tab.sceneObject().FindComponent<Button>(), c.ui, "OnMissionTabClick", {std::int32_t{b}});
    SceneObject& content = ListContent(p.page, "Content", Place::Fill(), 60);
    const auto missions = menu::Missions(boards[b].list);
    // `m` names the row, places it, and is the index the claim operation receives. Rows are 56
    // tall and 68 apart, so row 0 sits at -44, row 1 at -112 and row 2 at -180, with 12 between
    // neighbours. Claim buttons are appended in the same order.
    for (std::size_t m = 0; m < missions.size(); ++m) {
      SceneObject& row = ui::Panel(content, "Mission" + std::to_string(m),
                                  Place{{0, 1}, {1, 1}, {-40, 56}, {0, -44.0f - 68.0f * static_cast<float>(m)}},
                                  {0.16f, 0.18f, 0.16f, 1});
      ui::Text(row, "Text", missions[m].text, Place{{0, 0}, {0.75f, 1}, {0, 0}, {0, 0}}, 24);
      // The claim button: its face "Image" holds the label "Text".
      Image& claim =
          ui::Picture(row, "ButtonImage", "claim", Place{{1, 0.5f}, {1, 0.5f}, {220, 50}, {-120, 0}}, Color::clear());
      // The outer picture is fully clear and carries the Button, so this face is what the player
      // sees. The menu stores the outer image and has to reach the face and its label through the
      // children.
      Image& face = ui::Picture(claim.sceneObject(), "Image", "button", Place::Fill(), c.ui.buttonTabUp);
      ui::Text(face.sceneObject(), "Text", "CLAIM", Place::Fill(), 24);
      Bind(claim.sceneObject().Attach<Button>(), c.ui, boards[b].claim, {static_cast<std::int32_t>(m)});
      (c.ui.*boards[b].buttons).push_back({Ref<Image>(claim)});
    }
  }
}

// Builds four ranking pages. Each table entry names two menu fields, one for the whole page and
// one for the list content inside it, because the menu switches pages by the first while the rows
// belong under the second.
void BuildLeaderboards(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "LeaderboardPanel", "LEADERBOARD");
  ui.leaderboardPanel = Ref<SceneObject>(panel);
  struct Board {
    const char* name;
    const char* caption;
    Ref<SceneObject> P::*board;
    const char* content;
    Ref<SceneObject> P::*contentField;
  };
  const Board boards[] = {
      {"KillsLeaderboard", "KILLS", &P::killsLeaderboard, "KillsLeaderboardContent", &P::KillsLeaderboardContent},
      {"WinsLeaderboard", "WINS", &P::winsLeaderboard, "WinsLeaderboardContent", &P::WinsLeaderboardContent},
      {"HeadshotLeaderboard", "HEADSHOTS", &P::headshotLeaderboard, "HeadshotsLeaderboardContent",
       &P::HeadshotsLeaderboardContent},
      {"DamageLeaderboard", "DAMAGE", &P::damageLeaderboard, "DamageLeaderboardContent", &P::DamageLeaderboardContent}};
  for (int b = 0; b < 4; ++b) {
    Page p = HeaderPage(c, panel, boards[b].name, boards[b].caption, b, 4);
    // Unlike the mission tabs, only the tab image goes in this list. The page is stored in its own
    // named field on the next line.
    ui._leaderboardItem.push_back({Ref<Image>(p.tab)});
    ui.*boards[b].board = Ref<SceneObject>(p.page);
    // The click handler outlives this pass of the loop, so it captures a Ref by value instead of
    // the local `p`, and tests it before use.
    Ref<SceneObject> board(p.page);
    OnClick(*p.tab.sceneObject().FindComponent<Button>(), ui, [board](PlayerInventoryUI& menu) {
      if (board) menu.ActivateLeaderboardStats(*board);
    });
    ui.*boards[b].contentField =
        Ref<SceneObject>(ListContent(p.page, boards[b].content, Place::Fill(), 56));
    // The hint hangs from the page and not from the list content, so it is never one of the list's
    // rows. It starts hidden.
    SceneObject& hint = ui::Text(p.page, "EmptyHint", "NO ONE IS RANKED HERE YET: PLAY A MATCH TO BE THE FIRST",
                                 Place::At({0, 0}, {1300, 60}), 30)
                            .sceneObject();
    hint.SetActive(false);
  }
  ui.leaderboardRowTemplate = "LeaderboardRow";
  Bind(ui::ButtonWith(panel, "ClearLeaderboardsButton", "CLEAR", Place::At({-620, 360}, {200, 70})), ui,
       "ClearAllLeaderboards");
}

// Builds one panel that serves three controllers: the menu holds the panel and its sub-lists, the
// chat controller gets the friend rows and statistics labels, and the room controller gets the
// invitation rows.
void BuildFriends(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  // The chat controller must already be attached to the menu's own object when this runs, since
  // the pointer is dereferenced without a test. BuildMessages relies on the same thing.
  ChatController& chat = *ui.sceneObject().FindComponent<ChatController>();
  SceneObject& panel = ContentPanel(c, "FriendPanel", "FRIENDS");
  ui.friendPanel = Ref<SceneObject>(panel);
  auto& search = ui::Panel(panel, "FriendSearchIF", Place::At({-340, 280}, {700, 60}), {1, 1, 1, 0.15f})
                     .Attach<InputField>();
  Ref<PlayerInventoryUI> target(ui);
  // Every change of the field hands its whole text to the menu. The ADD FRIEND button below passes
  // no argument, so this is the way the typed id gets there.
  search.changeActions.Add([target](const std::string& text) {
    if (target) target->InputFriendId(text);
  });
  Bind(ui::ButtonWith(panel, "AddFriendButton", "ADD FRIEND", Place::At({170, 280}, {280, 60})), ui,
       "SentFriendRequest");
  // The two sub-lists: the friends and the room invitations received.
  Bind(ui::ButtonWith(panel, "FriendListButton", "FRIENDS", Place::At({440, 280}, {220, 60})), ui,
       "FriendListAndRoomInvitationListActivation", {std::string("FriendList")});
  // The string argument picks the sub-list and is the same as the object name of the panel it
  // stands for, here RoomInvitationList and for the other button FriendList.
  Bind(ui::ButtonWith(panel, "RoomInvitationButton", "INVITES", Place::At({665, 280}, {210, 60})), ui,
       "FriendListAndRoomInvitationListActivation", {std::string("RoomInvitationList")});
  // Under the search: why a friend could not be added.
  ui.AddFriendMessage = Ref<Label>(ui::Text(panel, "AddFriendMessage", "", Place::At({-340, 230}, {700, 36}), 22));
  ui.AddFriendMessage->color = {1, 0.75f, 0.45f, 1};
  SceneObject& list = ui::Panel(panel, "FriendList", Place::At({-380, -75}, {740, 550}), {0.12f, 0.14f, 0.12f, 1});
  chat.FriendListContent =
      Ref<SceneObject>(ListContent(list, "FriendListContent", Place::Fill(), 70));
  chat.friendRowTemplate = "FriendRow";
  ui.friendList = Ref<SceneObject>(list);
  SceneObject& invitations =
      ui::Panel(panel, "RoomInvitationList", Place::At({-380, -75}, {740, 550}), {0.12f, 0.14f, 0.12f, 1});
  c.roomController.roomInvitationContent =
      Ref<SceneObject>(ListContent(invitations, "roomInvitationContent", Place::Fill(), 70));
  // This must equal the name under which RegisterChatTemplates adds the row. That row is 64 tall,
  // which fits the row height of 70 given to the list above.
  c.roomController.RoomInvitationTemplate = "RoomInvitationRow";
  BindClick(ui::ButtonWith(invitations, "ClearInvitationsButton", "CLEAR", Place::At({260, -250}, {180, 60})),
            c.roomController, "ClearRoomInvitation");
  // The invitations cover the same rectangle as the friend list, so one of the two has to start
  // hidden.
  invitations.SetActive(false);
  ui.roomInvitation = Ref<SceneObject>(invitations);

  // A friend's statistics, beside the list.
  SceneObject& stats = ui::Panel(panel, "FriendStatistics", Place::At({400, -60}, {720, 580}), {0.1f, 0.12f, 0.1f, 1});
  ui.playerStatsLabel =
      Ref<Label>(ui::Text(stats, "playerStatsLabel", "PLAYER STATISTICS", Place::At({0, 240}, {600, 50}), 30));
  ui.playerStatsText = Ref<Label>(ui::Text(stats, "playerStatsText", "MATCHES\nWINS\nKILLS\nDAMAGE\nHEADSHOTS",
                                           Place::At({-150, -20}, {300, 400}), 28));
  // The heading and the column of captions start hidden. The value labels made below stay active
  // but have empty text, so the panel shows no statistics at first.
  ui.playerStatsLabel->sceneObject().SetActive(false);
  ui.playerStatsText->sceneObject().SetActive(false);
  // After the friend's name, the fields follow the order of the lines in playerStatsText: matches,
  // wins, kills, damage, headshots. Keep the two in step when adding a statistic.
  const std::pair<const char*, Ref<Label> ChatController::*> labels[] = {
      {"FriendDisplayName", &ChatController::DisplayName},
      {"FriendMatches", &ChatController::Matches},
      {"FriendWins", &ChatController::Wins},
      {"FriendKills", &ChatController::Kills},
      {"FriendDamage", &ChatController::Damage},
      {"FriendHeadshot", &ChatController::Headshot}};
  // Six labels going down by 70 land at 180, 110, 40, -30, -100 and -170.
  float y = 180;
  for (const auto& [name, field] : labels) {
    chat.*field = Ref<Label>(ui::Text(stats, name, "", Place::At({150, y}, {300, 50}), 28));
    y -= 70;
  }
}

// Puts the people to talk to on the left and the conversation on the right. Apart from the panel
// itself, everything kept for later use is stored on the chat controller, which also receives the
// SEND and CLEAR clicks.
void BuildMessages(Context& c) {
  SceneObject& panel = ContentPanel(c, "MessagePanel", "MESSAGES");
  c.ui.messagePanel = Ref<SceneObject>(panel);
  SceneObject& people = ui::Panel(panel, "ChatPlayers", Place::At({-560, -40}, {420, 640}), {0.12f, 0.14f, 0.12f, 1});
  ChatController& chat = *c.ui.sceneObject().FindComponent<ChatController>();
  chat.ChatPlayerContent =
      Ref<SceneObject>(ListContent(people, "ChatPlayerContent", Place::Fill(), 70));
  chat.chatRowTemplate = "ChatRow";
  SceneObject& messages = ui::Panel(panel, "ChatMessages", Place::At({220, 20}, {1080, 520}), {0.12f, 0.14f, 0.12f, 1});
  chat.MessageTextContent =
      Ref<SceneObject>(ListContent(messages, "MessageContent", Place::Fill(), 50));
  // This must equal the name registered in RegisterChatTemplates. The row made there is 48 tall,
  // just under the 50 allowed for each row here.
  chat.messageRowTemplate = "MessageRow";
  chat.Message = Ref<InputField>(
      ui::Panel(panel, "MessageIF", Place::At({100, -300}, {840, 60}), {1, 1, 1, 0.15f}).Attach<InputField>());
  BindClick(ui::ButtonWith(panel, "SendButton", "SEND", Place::At({640, -300}, {200, 60})), chat, "SendMessage");
  BindClick(ui::ButtonWith(panel, "ClearMessagesButton", "CLEAR", Place::At({640, -368}, {200, 50})), chat,
            "ClearMessageScreen");
  chat.ChatFriendNotSelected =
      Ref<Label>(ui::Text(panel, "ChatFriendNotSelected", "", Place::At({100, -240}, {840, 40}), 24));
}

// A toggle of its own (on or off) with its caption right of it.
Toggle& Switch(SceneObject& page, const std::string& name, const std::string& caption, Vector2 at) {
  // The box is 60 wide and the caption 280 wide, centred 180 to the right. The box therefore ends
  // at at.x + 30 and the caption starts at at.x + 40. No group is set, so a caller that wants an
  // either-or choice has to add one.
  Toggle& t = ui::Panel(page, name, Place::At(at, {60, 60}), {1, 1, 1, 0.3f}).Attach<Toggle>();
  ui::Text(page, name + "Text", caption, Place::At({at.x + 180, at.y}, {280, 50}), 24);
  return t;
}

// Fills the lower part of the controls page, beneath the joystick row that BuildSettings puts at
// -50. The controls are only created and handed to `desktop`; no slider range or action is set
// here.
void BuildMouseSettings(SceneObject& page, DesktopSettingsPage& desktop) {
  ui::Text(page, "MouseCaption", "MOUSE", Place::At({0, -150}, {400, 50}), 28);
  ui::Text(page, "MouseSensitivityCaption", "SENSITIVITY", Place::At({-560, -220}, {240, 50}), 24);
  desktop.MouseSensitivity = Ref<Slider>(
      ui::Panel(page, "MouseSensitivity", Place::At({-130, -220}, {540, 40}), {0.2f, 0.2f, 0.2f, 1}).Attach<Slider>());
  desktop.MouseSensitivityValue =
      Ref<Label>(ui::Text(page, "MouseSensitivityValue", "1.0", Place::At({200, -220}, {100, 50}), 26));
  desktop.InvertLook = Ref<Toggle>(Switch(page, "InvertLook", "INVERT LOOK", {330, -220}));
}

// A row per key action that a player may change, in two columns: its caption, and its keys
// on a button that listens for the new key.
void BuildKeys(SceneObject& page) {
  auto& keys = page.Attach<KeyBindingsPage>();
  const auto actions = GameKeyActions();
  // The list has a slot for every action, including those that cannot be changed, so that a slot's
  // index is always the action's index. The skipped actions keep an empty Ref, which code walking
  // the list must allow for.
  keys.keyLabels.resize(actions.size());
  // `row` counts only the rows shown, while `i` counts all actions. If action 1 is not changeable,
  // action 2 takes row 1 on the page but still uses keyLabels[2] and listens with index 2.
  int row = 0;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i].changeable) continue;
    // Seven rows fill a column: row 6 is at -144 on the left and row 7 starts again at 240 on the
    // right. From row 14 on, rows would land on top of the right column, so the layout holds at
    // most 14 changeable actions.
    const float x = row < 7 ? -370.0f : 370.0f, y = 240.0f - 64.0f * static_cast<float>(row % 7);
    const std::string name = actions[i].name;
    Label& caption = ui::Text(page, name + "Caption", actions[i].caption, Place::At({x - 200, y}, {280, 50}), 24);
    caption.alignment = TextAlign::MiddleLeft;
    Button& button = ui::ButtonWith(page, name + "Keys", "", Place::At({x + 140, y}, {400, 54}));
    // The button was made with an empty caption, and its label is fetched here because the key
    // names are written into it later through keyLabels.
    Label& label = *button.sceneObject().FindComponentBelow<Label>(true);
    label.fontSize = 24;
    label.wrap = false;
    keys.keyLabels[i] = Ref<Label>(label);
    BindClick(button, keys, "Listen", {static_cast<std::int32_t>(i)});
    ++row;
  }
  keys.message = Ref<Label>(ui::Text(page, "KeysMessage", "", Place::At({-200, -225}, {1000, 50}), 26));
  BindClick(ui::ButtonWith(page, "ResetKeysButton", "RESET KEYS", Place::At({560, -225}, {300, 60})), keys,
            "ResetKeys");
}

void BuildDisplay(Context& c, SceneObject& page, DesktopSettingsPage& desktop) {
  auto caption = [&](const std::string& name, const std::string& text, float y) {
    ui::Text(page, name, text, Place::At({-560, y}, {300, 50}), 26).alignment = TextAlign::MiddleLeft;
  };
  caption("WindowModeCaption", "WINDOW", 200);
  // The group sits on an object of its own with nothing to draw. Sharing it makes the two window
  // toggles one choice, whereas VSYNC and SHADOWS further down have no group and are set
  // independently.
  auto& group = c.world.CreateObject("WindowModeGroup", &page).Attach<ToggleGroup>();
  Toggle& windowed = Switch(page, "Windowed", "WINDOWED", {-250, 200});
  Toggle& fullscreen = Switch(page, "Fullscreen", "FULLSCREEN", {170, 200});
  windowed.group = fullscreen.group = Ref<ToggleGroup>(group);
  desktop.Windowed = Ref<Toggle>(windowed);
  desktop.Fullscreen = Ref<Toggle>(fullscreen);

  caption("WindowSizeCaption", "SIZE", 100);
  // The dropdown is created without options; the settings page receives the reference and works
  // with it from there. FRAME CAP below is made the same way.
  desktop.WindowSize = Ref<Dropdown>(
      ui::Panel(page, "WindowSize", Place::At({-130, 100}, {300, 60}), {1, 1, 1, 0.15f}).Attach<Dropdown>());
  ui::Text(page, "WindowSizeNote", "(IN A WINDOW)", Place::At({170, 100}, {260, 50}), 22);

  caption("FrameCapCaption", "FRAME CAP", 0);
  desktop.FrameCap = Ref<Dropdown>(
      ui::Panel(page, "FrameCap", Place::At({-130, 0}, {300, 60}), {1, 1, 1, 0.15f}).Attach<Dropdown>());

  caption("GraphicsCaption", "GRAPHICS", -100);
  desktop.Vsync = Ref<Toggle>(Switch(page, "Vsync", "VSYNC", {-250, -100}));
  desktop.Shadows = Ref<Toggle>(Switch(page, "Shadows", "SHADOWS", {170, -100}));

  ui::Text(page, "DisplayNote", "A --WINDOW, --FULLSCREEN, --VSYNC OR --FPS-CAP OPTION WINS FOR ITS RUN",
           Place::At({0, -220}, {1400, 40}), 20)
      .color = {0.7f, 0.7f, 0.7f, 1};
}

// Builds the five settings pages. Volume, minimap and joystick go through operations of the menu
// called by name, while mouse, display and key settings belong to page components of their own.
void BuildSettings(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "SettingPanel", "SETTINGS");
  ui.settingPanel = Ref<SceneObject>(panel);
  Page audio = HeaderPage(c, panel, "Audio", "AUDIO", 0, 5);
  Page controls = HeaderPage(c, panel, "Controls", "CONTROLS", 1, 5);
  Page keys = HeaderPage(c, panel, "Keys", "KEYS", 2, 5);
  Page display = HeaderPage(c, panel, "Display", "DISPLAY", 3, 5);
  Page about = HeaderPage(c, panel, "About", "ABOUT", 4, 5);
  std::int32_t tab = 0;
  // `tab` counts along this list, so the order here must match the indices given to HeaderPage
  // above. Otherwise a tab would pass OnSettingItemClick the position of another page.
  for (Page* p : {&audio, &controls, &keys, &display, &about}) {
    ui._settingItem.push_back({Ref<Image>(p->tab), Ref<SceneObject>(p->page)});
    Bind(*p->tab.sceneObject().FindComponent<Button>(), ui, "OnSettingItemClick", {tab++});
  }

  // These four arrays are read with the same index, so entry i of each must describe the same
  // slider. The sliders stand at 160, 20 and -120.
  Ref<Slider>* sliders[] = {&ui.MasterVolSlider, &ui.MusicVolSlider, &ui.SFXVolSlider};
  const char* names[] = {"MasterVolSlider", "MusicVolSlider", "SFXVolSlider"};
  const char* captions[] = {"MASTER", "MUSIC", "EFFECTS"};
  const char* operations[] = {"SetMasterVol", "SetMusicVol", "SetSFXVol"};
  for (int i = 0; i < 3; ++i) {
    const float y = 160.0f - 140.0f * static_cast<float>(i);
    ui::Text(audio.page, std::string(names[i]) + "Caption", captions[i], Place::At({-500, y}, {300, 50}), 28);
    SceneObject& s = ui::Panel(audio.page, names[i], Place::At({150, y}, {800, 40}), {0.2f, 0.2f, 0.2f, 1});
    Slider& slider = s.Attach<Slider>();
    slider.minValue = -80;
    slider.maxValue = 0;
    *sliders[i] = Ref<Slider>(slider);
    Ref<PlayerInventoryUI> target(ui);
    // The new value is not passed on: the operation is called with no arguments, so it has to read
    // the slider through the menu field filled just above. The operation name is copied because
    // the handler outlives this function.
    slider.changeActions.Add([target, operation = std::string(operations[i])](float) {
      if (target) target->CallByName(operation, {});
    });
  }

  // Lays out a row of grouped toggles and stores each in its menu field. `argument` turns a
  // toggle's position into the value its operation receives, which lets one helper serve both a
  // yes/no setting and a numbered one.
  auto toggles = [&](SceneObject& page, const std::string& groupName, float y, const std::string& operation,
                     std::initializer_list<std::pair<const char*, Ref<Toggle> P::*>> items,
                     std::function<CallArg(int)> argument) {
    auto& group = c.world.CreateObject(groupName, &page).Attach<ToggleGroup>();
    // Toggles are 420 apart, so a group of three stands at -450, -30 and 390, each with its
    // caption centred 180 further right.
    float x = -450;
    int index = 0;
    for (const auto& [name, field] : items) {
      SceneObject& t = ui::Panel(page, name, Place::At({x, y}, {60, 60}), {1, 1, 1, 0.3f});
      Toggle& toggle = t.Attach<Toggle>();
      toggle.group = Ref<ToggleGroup>(group);
      ui.*field = Ref<Toggle>(toggle);
      // A toggle of the group that comes on makes its choice.
      Ref<PlayerInventoryUI> target(ui);
      // The argument is worked out once, while the handler is being made, and stays fixed for that
      // toggle. The test of `on` matters because changing the choice also turns another toggle
      // off, and that change must not call the operation as well.
      toggle.changeActions.Add([target, operation, arg = argument(index++)](bool on) {
        if (on && target) target->CallByName(operation, {arg});
      });
      ui::Text(page, std::string(name) + "Text", PlayerLabel(name), Place::At({x + 180, y}, {280, 50}), 24);
      x += 420;
    }
  };
  ui::Text(controls.page, "MiniMapCaption", "MINIMAP", Place::At({0, 200}, {400, 50}), 28);
  // Position 0 gives true and position 1 false, so NorthUp calls SetMiniMap with true and Rotating
  // with false. Swapping the entries would reverse the setting.
  toggles(controls.page, "MiniMapGroup", 130, "SetMiniMap", {{"NorthUp", &P::NorthUp}, {"Rotating", &P::Rotating}},
          [](int i) { return CallArg{i == 0}; });
  ui::Text(controls.page, "JoystickCaption", "JOYSTICK", Place::At({0, 20}, {400, 50}), 28);
  // Here the position itself is the value: fixed is 0, floating 1 and variable 2. The order of the
  // entries is therefore part of what SetJoystick receives.
  toggles(controls.page, "JoystickGroup", -50, "SetJoystick",
          {{"FixedJoystick", &P::FixedJoystick},
           {"FloatingJoystick", &P::FloatingJoystick},
           {"VariableJoystick", &P::VariableJoystick}},
          [](int i) { return CallArg{std::int32_t{i}}; });

  // This component is attached to the whole panel because its controls are spread over two pages,
  // mouse on CONTROLS and window on DISPLAY. The key bindings live on a single page, so BuildKeys
  // attaches their component there.
  auto& desktop = panel.Attach<DesktopSettingsPage>();
  BuildMouseSettings(controls.page, desktop);
  BuildKeys(keys.page);
  BuildDisplay(c, display.page, desktop);

  const std::pair<const char*, const char*> links[] = {{"RateUsButton", "RateThisGame"},
                                                       {"PrivacyPolicyButton", "OpenPrivacyPolicy"},
                                                       {"TermsConditionsButton", "OpenTermsCondition"},
                                                       {"FacebookButton", "OpenFacebookLink"}};
  // `y` carries on past the loop: the four links take 200, 100, 0 and -100, and the share button
  // below lands at -200. Adding a link moves the share button down by itself.
  float y = 200;
  for (const auto& [link, operation] : links) {
    Bind(ui::ButtonWith(about.page, link, PlayerLabel(link), Place::At({0, y}, {520, 80})), ui, operation);
    y -= 100;
  }
  Button& share = ui::ButtonWith(about.page, "ShareButton", PlayerLabel("ShareButton"), Place::At({0, y}, {520, 80}));
  // Sharing is not a menu operation, so this button gets a component of its own that is told which
  // button it belongs to.
  share.sceneObject().Attach<ShareScript>().shareButton = Ref<Button>(share);
}

// Builds three pages of six statistics each. Every value label starts at "0" and is stored in the
// menu field named by its table entry, so the menu can fill in the figures later.
void BuildPlayerProfile(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "PlayerProfilePanel", "PROFILE");
  ui.playerProfilePanel = Ref<SceneObject>(panel);
  struct Stat {
    const char* name;
    const char* caption;
    Ref<Label> P::*label;
  };
  const Stat camp[] = {{"campMission", "LEVELS COMPLETED", &P::campMission},
                       {"campKills", "KILLS", &P::campKills},
                       {"campHeadshots", "HEADSHOTS", &P::campHeadshots},
                       {"campKnifekills", "KNIFE KILLS", &P::campKnifekills},
                       {"campGrenadeKills", "GRENADE KILLS", &P::campGrenadeKills},
                       {"campBazookaKills", "BAZOOKA KILLS", &P::campBazookaKills}};
  const Stat surv[] = {{"survMission", "GAMES FINISHED", &P::survMission},
                       {"survKills", "KILLS", &P::survKills},
                       {"survHeadshots", "HEADSHOTS", &P::survHeadshots},
                       {"survKnifekills", "KNIFE KILLS", &P::survKnifekills},
                       {"survGrenadeKills", "GRENADE KILLS", &P::survGrenadeKills},
                       {"survBazookaKills", "BAZOOKA KILLS", &P::survBazookaKills}};
  const Stat mul[] = {{"mulRank", "AVERAGE RANK", &P::mulRank}, {"mulMatches", "MATCHES", &P::mulMatches},
                      {"mulWins", "WINS", &P::mulWins},         {"mulKills", "KILLS", &P::mulKills},
                      {"mulDamage", "DAMAGE", &P::mulDamage},   {"mulHeadshots", "HEADSHOTS", &P::mulHeadshots}};
  // The tables are held here as plain pointers, which lose their length. The loop below always
  // reads six entries, so each table must have at least six, and a seventh would not be shown.
  const std::pair<const char*, const Stat*> pages[] = {
      {"CampaignStatistics", camp}, {"SurvivalStatistics", surv}, {"MultiplayerStatistics", mul}};
  const char* captions[] = {"CAMPAIGN", "SURVIVAL", "MULTIPLAYER"};
  for (int p = 0; p < 3; ++p) {
    Page page = HeaderPage(c, panel, pages[p].first, captions[p], p, 3);
    ui._playerStatisticsItem.push_back({Ref<Image>(page.tab), Ref<SceneObject>(page.page)});
    Bind(*page.tab.sceneObject().FindComponent<Button>(), ui, "OnPlayerStatisticsTabClick", {std::int32_t{p}});
    for (int i = 0; i < 6; ++i) {
      const Stat& s = pages[p].second[i];
      const float y = 220.0f - 80.0f * static_cast<float>(i);
      ui::Text(page.page, std::string(s.name) + "Caption", s.caption, Place::At({-200, y}, {500, 56}), 28);
      ui.*s.label = Ref<Label>(ui::Text(page.page, s.name, "0", Place::At({250, y}, {240, 56}), 30));
    }
    if (p == 2) {
      // The multiplayer page: the player's own totals and a friend's.
      for (int i = 0; i < 2; ++i) {
        // The two tabs stand right of the figures, at 200 and 110. The value labels end at 370,
        // exactly where these tabs begin, so widening either would make them overlap.
        Image& tab = ui::Picture(page.page, i == 0 ? "OwnStatistics" : "FriendStatistics", "tab",
                                 Place::At({520, 200.0f - 90.0f * static_cast<float>(i)}, {300, 70}), ui.headerTabDown);
        tab.fillCenter = i == 0;
        ui::Text(tab.sceneObject(), "Text", i == 0 ? "MINE" : "FRIEND", Place::Fill(), 24).color =
            i == 0 ? ui.tabTextDown : ui.tabTextUp;
        // Both entries hold the same page, since own and friend's totals share one set of labels.
        // Choosing between them can change the tab's look and the figures but must not hide the
        // page.
        ui._playerStatisticsMultiplayerItem.push_back({Ref<Image>(tab), Ref<SceneObject>(page.page)});
      }
    }
  }
}

}  // namespace

// Run this once for a menu: the tab and claim button lists are appended to and never cleared here,
// so a second run would double their entries and put the indices bound to the new tabs out of
// step.
void BuildProfilePanels(Context& c) {
  BuildMissions(c);
  BuildLeaderboards(c);
  BuildFriends(c);
  BuildMessages(c);
  BuildSettings(c);
  BuildPlayerProfile(c);
}

}  // namespace brakmoor::menu_scene
