// The main menu scene (build index 1): the central object with the menu controller, its
// sounds and matchmaking; a canvas with the top bar, the tab column, the two mode pages, the
// sixteen content panels, the equipped rifles, the notices and the loading covers.

#include "combat/level/level_loader_script.h"
#include "menu/chosen_tab_look.h"
#include "menu/dynamic_content.h"
#include "menu/leaderboard.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "menu/quit_prompt.h"
#include "multiplayer/chat_controller.h"
#include "multiplayer/room_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/scrolling_list.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"

namespace brakmoor {
namespace menu_scene {

using ui::Place;

// Shorthand for operations of the menu itself. Buttons that call another component, such as the
// RoomController or the QuitPrompt, use BindClick directly.
void Bind(Button& button, PlayerInventoryUI& ui, const std::string& operation, CallArgs args) {
  BindClick(button, ui, operation, std::move(args));
}

// For clicks that run code instead of a named operation. The action keeps a Ref and looks it up at
// each click, so a click after the menu component is gone does nothing; a captured plain reference
// would dangle.
void OnClick(Button& button, PlayerInventoryUI& ui, std::function<void(PlayerInventoryUI&)> action) {
  Ref<PlayerInventoryUI> target(ui);
  button.clickActions.Add([target, action = std::move(action)] {
    if (PlayerInventoryUI* t = target.get()) action(*t);
  });
}

// Filling its parent, a cover lies over the siblings made before it, which is why the scene builds
// its covers after the panels.
SceneObject& Cover(SceneObject& parent, const std::string& name, Color color) {
  return ui::Panel(parent, name, Place::Fill(), color);
}

// The common frame of the content panels: same place, same size, a title and a close button. The
// button must keep the name "CloseButton", because BuildCustomRooms finds it by that name to bind
// a second component to it.
SceneObject& ContentPanel(Context& c, const std::string& name, const std::string& title, std::function<void()> close) {
  SceneObject& panel = ui::Panel(c.canvas, name, Place::At(kContentCenter, kContentSize), {0.08f, 0.1f, 0.08f, 1});
  ui::Text(panel, "Title", title, Place::At({0, 360}, {1000, 60}), 40);
  Button& closeButton = ui::ButtonWith(panel, "CloseButton", "X", Place::At({740, 360}, {80, 70}));
  // An empty function means that the caller has no closing of its own, and the button falls back
  // to the menu's AllTabClose. Just one of the two is attached here.
  if (close)
    closeButton.clickActions.Add(std::move(close));
  else
    Bind(closeButton, c.ui, "AllTabClose");
  // All panels made here occupy the same spot, so each starts hidden and is shown through the
  // reference its builder stores.
  panel.SetActive(false);
  return panel;
}

namespace {
// A button that also reports the finger going down and up (a tab's pressed look).
class PressButton final : public Button {
 public:
  // Kept apart from the click actions, so the pressed look follows the finger itself, whether or
  // not the touch ends as a click.
  ActionList<> pressActions, releaseActions;
  void PointerPressed(const PointerEvent&) override { pressActions.Run(); }
  void PointerReleased(const PointerEvent&) override { releaseActions.Run(); }
};
}  // namespace

// Puts the button on the background picture and the caption on a clear picture inside it. The
// colours are read from the menu here and now, so Colours must have run before the first tab is
// built.
SceneObject& TabButton(Context& c, SceneObject& parent, const std::string& name, const std::string& caption, Place place,
                      const std::string& operation, CallArgs args) {
  Image& background = ui::Picture(parent, name, "tab", place, c.ui.tabUp);
  SceneObject& o = background.sceneObject();
  Image& icon = ui::Picture(o, "Image", "", Place::Fill(), Color::clear());
  // This picture fills the whole tab and lies over it; if it caught touches, it would stand
  // between the finger and the button on the background.
  icon.catchesPointer = false;
  ui::Text(icon.sceneObject(), "Text", caption, Place::Fill(), 30).color = c.ui.tabTextUp;
  // Press and release colour the tab; the click runs its operation.
  auto& button = o.Attach<PressButton>();
  // The actions outlive this call, so they hold Refs and test both before use. Capturing the
  // context or the background by reference would leave them pointing at things that may be gone.
  Ref<PlayerInventoryUI> target(c.ui);
  Ref<Image> image(background);
  button.pressActions.Add([target, image] {
    if (target && image) target->TabDown(*image);
  });
  button.releaseActions.Add([target, image] {
    if (target && image) target->TabUp(*image);
  });
  Bind(button, c.ui, operation, std::move(args));
  return o;
}

// The button sits on the clear outer object while the visible picture inside lets touches through.
// The whole rectangle is therefore the target, and the picture can change its look without
// touching the button.
Button& ImageTextButton(SceneObject& parent, const std::string& name, const std::string& caption, Place place) {
  SceneObject& o = ui::Panel(parent, name, place, Color::clear());
  Image& inner = ui::Picture(o, "Image", "button", Place::Fill(), {0.2f, 0.25f, 0.2f, 1});
  inner.catchesPointer = false;
  ui::Text(inner.sceneObject(), "Text", caption, Place::Fill(), 28);
  return o.Attach<Button>();
}

SceneObject& ListContent(SceneObject& parent, const std::string& name, Place place, float rowHeight) {
  // The list's window "<name>View" at `place`, which scrolls and cuts the rows to itself, and
  // under it the content, hanging from the window's top and growing down with its rows. The
  // content's clear background takes no touches (the rows and the window do).
  SceneObject& window = ui::Panel(parent, name + "View", place, Color::clear());
  // The two anchors lie on the window's top edge, so the content takes the window's full width and
  // starts with no height of its own; the sizing component below is given the measures of the
  // rows.
  SceneObject& content = ui::Panel(window, name, Place{{0, 1}, {1, 1}, {0, 0}, {0, 0}}, Color::clear());
  // The pivot is the point that stays put when the size changes. At the top middle, new rows
  // extend the content downwards; with a centred pivot half of the growth would go up, out of the
  // window.
  content.FindComponent<UiRect>()->pivot = {0.5f, 1};
  content.FindComponent<Image>()->catchesPointer = false;
  // The window does the scrolling and the content is what moves, so the component sits on one and
  // refers to the other.
  window.Attach<ScrollingList>().content = Ref<UiRect>(*content.FindComponent<UiRect>());
  auto& sizing = content.Attach<DynamicContent>();
  // The height must suit the row template used in the list: room rows are 72 tall in lists of 80,
  // member rows 56 in lists of 60.
  sizing.objHieght = rowHeight;
  sizing.objSpace = 8;
  sizing.padding = 16;
  // Callers get the content, which is where rows belong. The window is reachable as its parent,
  // and anything that should not scroll goes beside the window, as the "no rooms" notices do.
  return content;
}

namespace {

// Must run before the builders that draw tabs, since TabButton copies tabUp and tabTextUp when it
// is called. The chosen state pairs gold with nearly black text, the resting state dark green with
// white, so the text and background colours should be changed in pairs.
void Colours(PlayerInventoryUI& ui) {
  ui.tabDown = {0.85f, 0.65f, 0.2f, 1};
  ui.tabUp = {0.18f, 0.22f, 0.18f, 1};
  ui.buttonTabDown = {0.85f, 0.65f, 0.2f, 1};
  ui.buttonTabUp = {0.2f, 0.25f, 0.2f, 1};
  ui.headerTabDown = {0.85f, 0.65f, 0.2f, 1};
  ui.headerTabUp = {0.18f, 0.22f, 0.18f, 1};
  ui.tabTextDown = {0.08f, 0.08f, 0.08f, 1};
  ui.tabTextUp = Color::white();
  ui.claimedText = {0.6f, 0.6f, 0.6f, 1};
  ui.missionCompleted = {0.3f, 0.75f, 0.3f, 1};
  ui.missionUnompleted = {0.5f, 0.5f, 0.5f, 1};
}

void BuildTopBar(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  // Anchored along the top edge: 100 units tall with its centre 50 below the edge, so it sits
  // flush with the top and spans the canvas at any width.
  SceneObject& bar = ui::Panel(c.canvas, "TopBar", {{0, 1}, {1, 1}, {0, 100}, {0, -50}}, {0.05f, 0.06f, 0.05f, 0.95f});
  // Anchored to the left edge: 420 wide around 240 covers 30 to 450, and the name button, 100 wide
  // around 500, follows directly from 450 to 550.
  ui.DisplayName = Ref<Label>(ui::Text(bar, "DisplayName", "", Place{{0, 0.5f}, {0, 0.5f}, {420, 60}, {240, 0}}, 34));
  // Each currency: its coin or gem, then the amount, right of the mode buttons.
  ui::Picture(bar, "GoldIcon", "gold", Place{{1, 0.5f}, {1, 0.5f}, {60, 60}, {-560, 0}}).catchesPointer = false;
  // Measured from the right edge: the icon covers -590 to -530 and the amount -520 to -350. The
  // diamond pair repeats this from -330 to -60, so widening one amount means moving its
  // neighbours.
  ui.gold = Ref<Label>(ui::Text(bar, "Gold", "0", Place{{1, 0.5f}, {1, 0.5f}, {170, 60}, {-435, 0}}, 34));
  // Left alignment keeps the first digit next to the icon however long the number grows.
  ui.gold->alignment = TextAlign::MiddleLeft;
  ui::Picture(bar, "DiamondIcon", "diamond", Place{{1, 0.5f}, {1, 0.5f}, {60, 60}, {-300, 0}}).catchesPointer = false;
  ui.diamond = Ref<Label>(ui::Text(bar, "Diamond", "0", Place{{1, 0.5f}, {1, 0.5f}, {200, 60}, {-160, 0}}, 34));
  ui.diamond->alignment = TextAlign::MiddleLeft;
  // The label is drawn in the menu's bar but belongs to the room controller, which gets the only
  // reference stored here.
  c.roomController.NetworkStatus =
      Ref<Label>(ui::Text(bar, "NetworkStatus", "", Place{{1, 0.5f}, {1, 0.5f}, {220, 40}, {-80, -30}}, 18));
  Bind(ui::ButtonWith(bar, "EditNameButton", "NAME", Place{{0, 0.5f}, {0, 0.5f}, {100, 50}, {500, 0}}), ui,
       "ActivateDisplayNamePopUps");
  Bind(ui::ButtonWith(bar, "SinglePlayerButton", "SINGLE PLAYER", Place::At({-200, 0}, {320, 80})), ui,
       "SinglePlayerTabClick");
  Bind(ui::ButtonWith(bar, "MultiplayerButton", "MULTIPLAYER", Place::At({160, 0}, {320, 80})), ui,
       "MultiplayerTabClick");
}

void BuildTabColumn(Context& c) {
  SceneObject& column = ui::Panel(c.canvas, "Tabs", Place::At({-810, 40}, {300, 800}), {0.05f, 0.06f, 0.05f, 0.8f});
  struct T {
    const char* name;
    const char* caption;
    const char* operation;
  };
  // The names are looked up again by ChooseTabs under "Tabs/", so a tab renamed here must be
  // renamed there too. The operations are plain text; note that the leaderboard's is
  // LeaderboardClick, without "Tab".
  const T tabs[] = {{"StoreTab", "STORE", "StoreTabClick"},
                    {"WeaponTab", "WEAPONS", "WeaponTabClick"},
                    {"ConsumableTab", "CONSUMABLES", "ConsumableTabClick"},
                    {"CharacterTab", "CHARACTERS", "CharacterTabClick"},
                    {"MissionTab", "MISSIONS", "MissionTabClick"},
                    {"LeaderboardTab", "LEADERBOARD", "LeaderboardClick"},
                    {"FriendTab", "FRIENDS", "FriendTabClick"},
                    {"MessageTab", "MESSAGES", "MessageTabClick"},
                    {"SettingTab", "SETTINGS", "SettingTabClick"},
                    {"PlayerProfileTab", "PROFILE", "PlayerProfileTabClick"}};
  // Ten tabs 64 tall, one every 76 units, leave gaps of 12. The last is centred at 340 - 9 * 76 =
  // -344 and ends at -376, inside the column's lower edge at -400. An eleventh would not fit.
  float y = 340;
  for (const T& t : tabs) {
    TabButton(c, column, t.name, t.caption, Place::At({0, y}, {280, 64}), t.operation);
    y -= 76;
  }
}

// Leaving the game: the QUIT button in the bottom left corner, under every panel, asks first
// (Escape at the top of the menu works it too); the question is one of the notices.
void BuildQuitButton(Context& c) {
  // The prompt is attached to the menu's own object, and BuildNotices fetches it from there
  // without a check, so this function has to run first.
  auto& quit = c.ui.sceneObject().Attach<QuitPrompt>();
  BindClick(ui::ButtonWith(c.canvas, "QuitButton", "QUIT", Place{{0, 0}, {0, 0}, {140, 80}, {80, 70}}), quit, "Ask");
}

// The open panel's tab looks chosen.
void ChooseTabs(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  // Each tab is paired with a pointer to the menu member that holds its panel, so the table can
  // name the member and the loop below reads its value from this menu.
  const std::pair<const char*, Ref<SceneObject> PlayerInventoryUI::*> tabs[] = {
      {"StoreTab", &PlayerInventoryUI::storePanel},
      {"WeaponTab", &PlayerInventoryUI::weaponPanel},
      {"ConsumableTab", &PlayerInventoryUI::consumablePanel},
      {"CharacterTab", &PlayerInventoryUI::characterPanel},
      {"MissionTab", &PlayerInventoryUI::missionPanel},
      {"LeaderboardTab", &PlayerInventoryUI::leaderboardPanel},
      {"FriendTab", &PlayerInventoryUI::friendPanel},
      {"MessageTab", &PlayerInventoryUI::messagePanel},
      {"SettingTab", &PlayerInventoryUI::settingPanel},
      {"PlayerProfileTab", &PlayerInventoryUI::playerProfilePanel}};
  auto& look = c.canvas.Attach<ChosenTabLook>();
  look.menu = Ref<PlayerInventoryUI>(ui);
  // The panel reference is copied as it is at this moment, which is why this runs after the panel
  // builders: earlier, the copies would still be empty. A tab that is not found by its path is
  // skipped and simply never gets the chosen look.
  for (const auto& [name, panel] : tabs)
    if (Transform* tab = c.canvas.transform().Find(std::string("Tabs/") + name))
      look.tabs.push_back({Ref<Image>(*tab->sceneObject().FindComponent<Image>()), ui.*panel});
}

void BuildModePages(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  // Clear, so the yard and the character behind the menu stay visible. The two buttons cover x
  // -750 to -330 and 270 to 690, and the middle is left free.
  SceneObject& single = ui::Panel(c.canvas, "SinglePlayerPage", Place::At(kContentCenter, kContentSize), Color::clear());
  ui.singleplayerPanel = Ref<SceneObject>(single);
  // Either side of the soldier who stands in the middle of the menu, not over him.
  Bind(ui::ButtonWith(single, "CampaignButton", "CAMPAIGN", Place::At({-540, -150}, {420, 220})), ui, "CampaignTabClick");
  Bind(ui::ButtonWith(single, "SurvivalButton", "SURVIVAL", Place::At({480, -150}, {420, 220})), ui, "SurvivalTabClick");

  // Takes the same place as the single player page. That one stays active and this one is hidden
  // at the end, so the menu opens on single player.
  SceneObject& multi = ui::Panel(c.canvas, "MultiPlayerPage", Place::At(kContentCenter, kContentSize), Color::clear());
  ui.multiplayerPanel = Ref<SceneObject>(multi);
  RoomController& rooms = c.roomController;
  BindClick(ui::ButtonWith(multi, "QuickMatchButton", "QUICK MATCH", Place::At({-400, 120}, {440, 200})), rooms,
            "OnDefaultRoomStart");
  BindClick(ui::ButtonWith(multi, "CustomRoomsButton", "CUSTOM ROOMS", Place::At({100, 120}, {440, 200})), rooms,
            "OnCustomRoomTabClick");
  BindClick(ui::ButtonWith(multi, "CreateRoomButton", "CREATE ROOM", Place::At({-400, -140}, {440, 200})), rooms,
            "OnCreateRoomTabClick");
  Bind(ui::ButtonWith(multi, "MapSelectionButton", "MAP", Place::At({100, -140}, {440, 200})), ui,
       "MapSelectionTabClick");
  // The label, the text and the cancel button form one group to the right of the four buttons; the
  // controller keeps a reference to each.
  c.roomController.MatchmakingLabel =
      Ref<Label>(ui::Text(multi, "MatchmakingLabel", "FINDING A MATCH", Place::At({540, 160}, {400, 50})));
  c.roomController.MatchmakingText =
      Ref<Label>(ui::Text(multi, "MatchmakingText", "", Place::At({540, 100}, {200, 50})));
  c.roomController.cancelButton =
      Ref<Button>(ui::ButtonWith(multi, "CancelButton", "CANCEL", Place::At({540, 20}, {240, 80})));
  BindClick(*c.roomController.cancelButton, rooms, "OnCancelButtonClick");
  // The list holds pointers because an initializer list cannot hold references. The three parts
  // have no common parent of their own, so each is hidden separately, and showing the group means
  // activating all three.
  for (auto* o : {&c.roomController.MatchmakingLabel->sceneObject(), &c.roomController.MatchmakingText->sceneObject(),
                  &c.roomController.cancelButton->sceneObject()})
    o->SetActive(false);
  multi.SetActive(false);
}

// Anchored to the bottom left corner: 1200 wide around 760 covers 160 to 1360. The quit button in
// the corner ends at 150, so the two stand 10 units apart.
void BuildEquippedStrip(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& strip =
      ui::Panel(c.canvas, "EquippedWeapons", {{0, 0}, {0, 0}, {1200, 140}, {760, 75}}, {0.05f, 0.06f, 0.05f, 0.85f});
  // The menu has separate numbered members for the three weapons. Collecting their addresses lets
  // one loop fill them: i = 0 sets Weapon1Image and Weapon1Text at x -400, i = 2 the third pair at
  // x 400.
  Ref<Image>* images[] = {&ui.Weapon1Image, &ui.Weapon2Image, &ui.Weapon3Image};
  Ref<Label>* texts[] = {&ui.Weapon1Text, &ui.Weapon2Text, &ui.Weapon3Text};
  for (int i = 0; i < 3; ++i) {
    const float x = -400.0f + 400.0f * static_cast<float>(i);
    const std::string n = std::to_string(i + 1);
    *images[i] = Ref<Image>(ui::Picture(strip, "Weapon" + n + "Image", "", Place::At({x, 16}, {300, 80})));
    (*images[i])->catchesPointer = false;
    *texts[i] = Ref<Label>(ui::Text(strip, "Weapon" + n + "Text", "", Place::At({x, -48}, {360, 40}), 24));
  }
}

void BuildNotices(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  // The display-name box sits in the corner; it does not hold up the rest of the menu.
  // The display-name box sits in the corner right of the equipped rifles (which end 1360
  // units from the left); it does not hold up the rest of the menu.
  // Two lines of room under the field for the backend's answer to a refused name.
  SceneObject& name = ui::Panel(c.canvas, "DisplayNamePopUp", {{1, 0}, {1, 0}, {540, 176}, {-285, 92}});
  // Positions are measured from the middle of the box. The box spans 15 to 555 units from the
  // right edge, so it clears the rifles, which end at 1360, only on a canvas at least 1915 units
  // wide.
  ui::Text(name, "Prompt", "CHOOSE YOUR NAME", Place::At({-20, 60}, {440, 40}), 26);
  ui.DisplayNameIF = Ref<InputField>(
      ui::Panel(name, "DisplayNameIF", Place::At({-70, 8}, {360, 56}), {1, 1, 1, 0.15f}).Attach<InputField>());
  // The same limit of 20 characters as for the name of a custom room.
  ui.DisplayNameIF->characterLimit = 20;
  Bind(ui::ButtonWith(name, "DisplayNameSubmit", "OK", Place::At({190, 8}, {120, 56})), ui, "OnSetDisplayName");
  Bind(ui::ButtonWith(name, "DisplayNameClose", "X", Place::At({235, 60}, {50, 40})), ui, "CloseDisplayNamePopUps");
  ui.DisplayNameMessage = Ref<Label>(ui::Text(name, "DisplayNameMessage", "", Place::At({0, -54}, {520, 60}), 20));
  ui.DisplayNamePopUp = Ref<SceneObject>(name);
  name.SetActive(false);

  ui.InternetConnectionDisplay = Ref<SceneObject>(
      ui::Text(c.canvas, "InternetConnectionDisplay", "NO INTERNET CONNECTION", Place::At({160, 420}, {900, 50}), 30)
          .sceneObject());
  ui.InternetConnectionDisplay->SetActive(false);

  // Builds a dimmed cover with a box in its middle and returns the box, so that callers can add
  // their buttons to it. The cover is the part that is hidden here, and the part to show later.
  auto modal = [&](const std::string& objectName, const std::string& message, Vector2 box) -> SceneObject& {
    SceneObject& cover = Cover(c.canvas, objectName, {0, 0, 0, 0.6f});
    SceneObject& panel = ui::Panel(cover, "Box", Place::At({0, 0}, box), {0.1f, 0.12f, 0.1f, 1});
    // The message is placed from the top of the box: in a box 400 tall its centre is 120 above the
    // middle, and 30 units stay free on either side.
    ui::Text(panel, "Message", message, Place::At({0, box.y / 2 - 80}, {box.x - 60, 120}), 32);
    cover.SetActive(false);
    return panel;
  };
  SceneObject& notEnough = modal("NotEnoughGold", "NOT ENOUGH GOLD", {800, 400});
  Bind(ui::ButtonWith(notEnough, "OkayButton", "OKAY", Place::At({0, -120}, {260, 90})), ui, "closeNotEnoughGold");
  // The parent of the box is the cover. Storing the box instead would not work: activating it
  // would show nothing while its cover is still off.
  ui.NotEnoughGold = Ref<SceneObject>(notEnough.transform().parent()->sceneObject());

  SceneObject& notice =
      modal("MultiplayerNotification",
            "MULTIPLAYER MATCHES NEED A STEADY CONNECTION. TEAMS ARE CHOSEN IN CUSTOM ROOMS.", {1000, 500});
  SceneObject& mark = ui::Panel(notice, "MarkAsRead", Place::At({-120, -80}, {60, 60}), {1, 1, 1, 0.3f});
  // The okay button passes no argument; the state of the mark is available to the menu through
  // this reference.
  ui.MarkAsRead = Ref<Toggle>(mark.Attach<Toggle>());
  ui::Text(notice, "MarkAsReadText", "DO NOT SHOW AGAIN", Place::At({130, -80}, {380, 50}), 26);
  Bind(ui::ButtonWith(notice, "OkayButton", "OKAY", Place::At({0, -180}, {260, 90})), ui,
       "MultiplayerNotificationOkay");
  ui.MultiplayerNotification = Ref<SceneObject>(notice.transform().parent()->sceneObject());

  SceneObject& rate = modal("RateAppDisplay", "ENJOYING BRAKMOOR? RATE IT!", {900, 420});
  const char* rateButtons[] = {"RateButton", "LaterButton", "NeverButton", "CloseButton"};
  const char* rateCaptions[] = {"RATE", "LATER", "NEVER", "X"};
  // The index is the answer sent to RateApp: 0 rate, 1 later, 2 never, 3 the closing X. The first
  // three stand in a row at x -300, 0 and 300, and the fourth goes to the box's upper right
  // corner, so the order of both arrays matters.
  for (std::int32_t i = 0; i < 4; ++i)
    Bind(ui::ButtonWith(rate, rateButtons[i], rateCaptions[i],
                        i < 3 ? Place::At({-300.0f + 300.0f * static_cast<float>(i), -120}, {260, 90})
                              : Place::At({400, 160}, {80, 70})),
         ui, "RateApp", {i});
  ui.RateAppDisplay = Ref<SceneObject>(rate.transform().parent()->sceneObject());

  // Relies on BuildQuitButton having attached the prompt; without it this would dereference null.
  QuitPrompt& quit = *ui.sceneObject().FindComponent<QuitPrompt>();
  SceneObject& question = modal("QuitPopUp", "QUIT BRAKMOOR?", {800, 400});
  BindClick(ui::ButtonWith(question, "QuitYesButton", "YES", Place::At({-160, -100}, {260, 90})), quit, "Quit");
  BindClick(ui::ButtonWith(question, "QuitNoButton", "NO", Place::At({160, -100}, {260, 90})), quit, "Cancel");
  quit.popup = Ref<SceneObject>(question.transform().parent()->sceneObject());

  SceneObject& agreement = modal("AgreementDisplay", "TERMS AND PRIVACY", {900, 420});
  ui.AgreementDisplay = Ref<SceneObject>(agreement.transform().parent()->sceneObject());

  // The popup of an invitation received: it leaves the menu usable, and hides by itself.
  SceneObject& invitation =
      ui::Panel(c.canvas, "RoomInvitation", Place::At({560, -440}, {760, 170}), {0.1f, 0.12f, 0.1f, 0.95f});
  c.roomController.InvitedPlayerText =
      Ref<Label>(ui::Text(invitation, "InvitedPlayerText", "", Place::At({0, 45}, {700, 50}), 30));
  ui::ButtonWith(invitation, "Join", "JOIN", Place::At({-150, -35}, {240, 70}));
  // The invitation belongs to the room controller, so its button is bound there and not to the
  // menu.
  BindClick(ui::ButtonWith(invitation, "Decline", "DECLINE", Place::At({150, -35}, {240, 70})), c.roomController,
            "DeactivateRoomInvitation");
  c.roomController.RoomInvitationObject = Ref<SceneObject>(invitation);
  invitation.SetActive(false);
}

// Built after the panels and notices so that the covers lie over them. Each goes to the component
// that shows it: purchase, connecting and level loading to the menu, the two room covers to the
// room controller.
void BuildCovers(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& purchase = Cover(c.canvas, "PurchaseLoader");
  ui::Text(purchase, "Text", "PURCHASING...", Place::At({0, 0}, {800, 80}), 40);
  ui.PurchaseLoader = Ref<SceneObject>(purchase);
  purchase.SetActive(false);

  SceneObject& changing = Cover(c.canvas, "ChangeRoomScreenLoader");
  ui::Text(changing, "Text", "JOINING ROOM...", Place::At({0, 0}, {800, 80}), 40);
  c.roomController.ChangeRoomScreenLoader = Ref<SceneObject>(changing);
  changing.SetActive(false);
  SceneObject& starting = Cover(c.canvas, "StartRoomScreenLoader");
  ui::Text(starting, "Text", "STARTING MATCH...", Place::At({0, 0}, {800, 80}), 40);
  c.roomController.StartRoomScreenLoader = Ref<SceneObject>(starting);
  starting.SetActive(false);

  // The one cover that is not hidden here: the menu opens behind "CONNECTING..." and stays covered
  // until this object is switched off through the stored reference.
  SceneObject& loader = Cover(c.canvas, "LoaderScreen", {0, 0, 0, 0.9f});
  ui::Text(loader, "Text", "CONNECTING...", Place::At({0, 0}, {800, 80}), 40);
  ui.LoaderScreen = Ref<SceneObject>(loader);

  // The loading screen of a level, with its briefing.
  SceneObject& load = Cover(c.canvas, "LoadScreen", {0.02f, 0.02f, 0.02f, 1});
  // The briefing script gets an object of its own, outside the load screen. The screen starts
  // inactive, and a component placed on it would be inactive along with it.
  auto& briefing = c.world.CreateObject("LevelLoaderScript").Attach<LevelLoaderScript>();
  briefing.LevelText = Ref<Label>(ui::Text(load, "LevelText", "", Place::At({0, 320}, {1400, 90}), 56));
  Ref<Label>* missions[] = {&briefing.Mission1Text, &briefing.Mission2Text, &briefing.Mission3Text};
  Ref<Label>* rewards[] = {&briefing.Mission1Reward, &briefing.Mission2Reward, &briefing.Mission3Reward};
  for (int i = 0; i < 3; ++i) {
    // The three missions stand at y 150, 60 and -30. Each text ends at x 300 and its reward begins
    // at 350, so the pair reads as one line.
    const float y = 150.0f - 90.0f * static_cast<float>(i);
    const std::string n = std::to_string(i + 1);
    *missions[i] = Ref<Label>(ui::Text(load, "Mission" + n + "Text", "", Place::At({-150, y}, {900, 60}), 34));
    *rewards[i] = Ref<Label>(ui::Text(load, "Mission" + n + "Reward", "", Place::At({450, y}, {200, 60}), 34));
  }
  SceneObject& bar = ui::Panel(load, "LoadingSlider", Place::At({0, -300}, {1200, 40}), {0.1f, 0.1f, 0.1f, 1});
  // The slider belongs to the menu, while the texts above belong to the briefing script; the load
  // screen is shared by the two.
  ui.slider = Ref<Slider>(bar.Attach<Slider>());
  ui.LoadScreen = Ref<SceneObject>(load);
  load.SetActive(false);
}

// What stands behind the menu: a yard with the chosen character, seen by the menu's camera.
void BuildBackdrop(World& world) {
  SceneObject& eye = world.CreateObject("MenuCamera");
  eye.transform().SetPosition({0.7f, 1.3f, 0.9f});
  // Aimed at depth 4, where BuildCentralObject puts the character at x 0. The aim is 0.2 to the
  // side of that spot, so the character stands slightly off the centre of the view.
  eye.transform().LookAt({-0.2f, 1.0f, 4});
  eye.Attach<Camera>();
  // Makes a box from its centre, size and turn about the vertical axis, and returns the mesh so
  // that a caller can still set its surface, as the floor does.
  auto part = [&](const char* name, Vector3 at, Vector3 size, Color c, float yaw = 0) -> PrimitiveMesh& {
    SceneObject& o = world.CreateObject(name);
    o.transform().SetPosition(at);
    o.transform().SetEulerAngles({0, yaw, 0});
    return o.Attach<PrimitiveMesh>(MeshShape::Box, size, c);
  };
  // Positions are centres, so half of the height has to be added. The floor, 1 thick around -0.5,
  // has its top at 0, level with the character's spot. Crate2, 1 tall around 1.5, rests on the
  // crate whose top is at 1.
  part("Floor", {0, -0.5f, 8}, {40, 1, 40}, {0.5f, 0.5f, 0.48f, 1}).surface = MeshSurface::Concrete;
  part("BackWall", {0, 2, 13}, {30, 4, 0.6f}, {0.45f, 0.42f, 0.38f, 1});
  part("Crate", {-2.4f, 0.5f, 6}, {1, 1, 1}, {0.45f, 0.36f, 0.22f, 1}, 20);
  part("Crate2", {-2.2f, 1.5f, 6.1f}, {0.9f, 1, 0.9f}, {0.42f, 0.34f, 0.2f, 1}, 35);
  part("Barrier", {2.6f, 0.6f, 7}, {2.4f, 1.2f, 0.5f}, {0.5f, 0.45f, 0.34f, 1}, -25);
}

void BuildCentralObject(World& world, SceneObject& menu, PlayerInventoryUI& ui, RoomController& roomController) {
  auto& uiSource = menu.Attach<SoundSource>();
  uiSource.mixerGroup = "SFX";
  auto& sfx = menu.Attach<PlayerInventorySfx>();
  // The music gets a child object with its own source because the menu object already carries the
  // source for effects. The separate mixer groups let the two be set apart in volume.
  SceneObject& music = world.CreateObject("BackgroundMusic", &menu);
  auto& musicSource = music.Attach<SoundSource>();
  musicSource.loop = true;
  musicSource.mixerGroup = "Music";
  sfx.BackgroundAudioSource = Ref<SoundSource>(musicSource);
  (void)ui;

  BuildBackdrop(world);
  SceneObject& spot = world.CreateObject("PlayerPosition");
  spot.transform().SetPosition({0, 0, 4});
  // Turned half round to face the camera, which stands at a smaller z and looks towards larger z.
  // The character spawned below takes over this position and rotation.
  spot.transform().SetEulerAngles({0, 180, 0});
  roomController.PlayerPosition = Ref<SceneObject>(spot);
  // The whole array is copied in order, so an index into playerTemplates means the same character
  // as in kMenuCharacterTemplates and in RegisterMenuTemplates.
  roomController.playerTemplates.assign(std::begin(kMenuCharacterTemplates), std::end(kMenuCharacterTemplates));
  // Spawning goes by template name, so RegisterMenuTemplates must have filled the catalog before
  // this scene is built. The first character is the one that stands there at the start.
  roomController.player = Ref<SceneObject>(
      world.Spawn(kMenuCharacterTemplates[0], spot.transform().position(), spot.transform().rotation()));
}

}  // namespace
}  // namespace menu_scene

// Builds the components first, then the canvas, because every panel builder writes references into
// the menu or the room controller. The calls below depend on each other in several places, so a
// new builder has to be put in with care.
void BuildMainMenuScene(World& world) {
  using namespace menu_scene;
  world.CreateObject("PlayerEngagement").Attach<PlayerEngagement>();
  SceneObject& menu = world.CreateObject("MainMenu");
  auto& ui = menu.Attach<PlayerInventoryUI>();
  auto& roomController = menu.Attach<RoomController>();
  menu.Attach<ChatController>();
  BuildCentralObject(world, menu, ui, roomController);
  Colours(ui);

  SceneObject& canvas = ui::Canvas(world, "Canvas");
  // The context only bundles references and ends with this function. Actions that run later must
  // capture a Ref to what they need, never the context itself.
  Context c{world, canvas, ui, roomController};
  // Later siblings on the canvas are drawn over earlier ones. The mode pages and the quit button
  // therefore come before the content panels, and the notices and covers after them.
  BuildModePages(c);
  BuildTopBar(c);
  BuildTabColumn(c);
  BuildQuitButton(c);
  BuildStorePanels(c);
  BuildLevelPanels(c);
  BuildProfilePanels(c);
  BuildRoomPanels(c);
  BuildInvitePanel(c);
  BuildEquippedStrip(c);
  BuildNotices(c);
  BuildCovers(c);
  // Last, because it copies the panel references that the builders above have stored and looks up
  // the tabs by path.
  ChooseTabs(c);
}

void RegisterMenuTemplates(Catalog& catalog) {
  menu_scene::RegisterRoomTemplates(catalog);
  menu_scene::RegisterChatTemplates(catalog);
  for (int i = 0; i < 4; ++i) {
    // The index is captured by value, since the function runs long after the loop has ended. It
    // selects both the name and the look, so template i is always figure i.
    catalog.AddTemplate(kMenuCharacterTemplates[i], [i](World& w) -> SceneObject& {
      SceneObject& o = w.CreateObject(kMenuCharacterTemplates[i]);
      o.Attach<Figure>().look = PlayerFigureLook(i);
      return o;
    });
  }
  catalog.AddTemplate("LeaderboardRow", [](World& w) -> SceneObject& {
    SceneObject& row = w.CreateObject("LeaderboardRow");
    auto& rect = row.Attach<UiRect>();
    rect.sizeOverAnchors = {1400, 56};
    row.Attach<Image>().color = {0.16f, 0.18f, 0.16f, 1};
    auto& line = row.Attach<Leaderboard>();
    // Rank, name and amount take 0.15, 0.6 and 0.25 of the row, which at 1400 wide is 210, 840 and
    // 350 units.
    line.Rank = Ref<Label>(ui::Text(row, "Rank", "", ui::Place{{0, 0}, {0.15f, 1}, {0, 0}, {0, 0}}, 26));
    line.Name = Ref<Label>(ui::Text(row, "Name", "", ui::Place{{0.15f, 0}, {0.75f, 1}, {0, 0}, {0, 0}}, 26));
    line.Amount = Ref<Label>(ui::Text(row, "Amount", "", ui::Place{{0.75f, 0}, {1, 1}, {0, 0}, {0, 0}}, 26));
    return row;
  });
  // A friend of the friend panel: the name (a tap shows the friend's statistics) and the
  // button to join the friend's room.
  catalog.AddTemplate("FriendRow", [](World& w) -> SceneObject& {
    SceneObject& row = w.CreateObject("FriendRow");
    row.Attach<UiRect>().sizeOverAnchors = {700, 64};
    row.Attach<Image>().color = {0.18f, 0.22f, 0.18f, 1};
    // The row is itself a button, and the join button lies on top of its right part. A tap there
    // is meant for joining, a tap elsewhere for the row.
    row.Attach<Button>();
    auto& init = row.Attach<FriendListInitializer>();
    init.DisplayName = Ref<Label>(ui::Text(row, "DisplayName", "", ui::Place{{0, 0}, {0.7f, 1}, {0, 0}, {0, 0}}, 26));
    Button& join = ui::ButtonWith(row, "Join", "JOIN", ui::Place{{0.75f, 0.1f}, {0.98f, 0.9f}, {0, 0}, {0, 0}});
    // The whole object is handed over, not the button component, so the join button can be hidden
    // together with its caption.
    init.Join = Ref<SceneObject>(join.sceneObject());
    return row;
  });
  // A friend of the message panel: the name (a tap makes the friend the chat partner) and
  // the online mark.
  catalog.AddTemplate("ChatRow", [](World& w) -> SceneObject& {
    SceneObject& row = w.CreateObject("ChatRow");
    row.Attach<UiRect>().sizeOverAnchors = {400, 64};
    row.Attach<Image>().color = {0.18f, 0.22f, 0.18f, 1};
    row.Attach<Button>();
    auto& init = row.Attach<ChatFriendListInitializer>();
    init.DisplayName = Ref<Label>(ui::Text(row, "DisplayName", "", ui::Place{{0, 0}, {0.8f, 1}, {0, 0}, {0, 0}}, 26));
    Image& online = ui::Picture(row, "onlineStatus", "online", ui::Place{{0.85f, 0.3f}, {0.95f, 0.7f}, {0, 0}, {0, 0}},
                                {0.3f, 0.8f, 0.3f, 1});
    // The mark lies over the row's own button; letting touches through keeps the full width of the
    // row usable for the tap.
    online.catchesPointer = false;
    init.onlineStatus = Ref<SceneObject>(online.sceneObject());
    return row;
  });
}

// Gives the hub and the clip library the same names from one table, so a reference set in the hub
// has a clip of that name in the library. A new menu sound needs one row here and its member in
// the GameManager.
void SetMenuClips(GameManager& hub, ClipLibrary& clips) {
  struct Clip {
    ClipRef GameManager::*ref;
    const char* name;
    float seconds;
  };
  const Clip menuClips[] = {{&GameManager::MainUI_Select, "MainUI_Select", 0.3f},
                            {&GameManager::InsideUI_Select, "InsideUI_Select", 0.25f},
                            {&GameManager::ButtonUI, "ButtonUI", 0.2f},
                            {&GameManager::UIError, "UIError", 0.4f},
                            {&GameManager::CreateRoom_UI, "CreateRoom_UI", 0.8f},
                            {&GameManager::SingleMultiPlayerMode, "SingleMultiPlayerMode", 0.5f},
                            {&GameManager::InventoryBackgroundMusic, "InventoryBackgroundMusic", 95.0f}};
  for (const Clip& c : menuClips) {
    // Member access binds tighter than the pointer-to-member operator, so this reads as
    // hub.*(c.ref): the row picks which member of the hub is set.
    hub.*c.ref = c.name;
    clips.Add({c.name, c.seconds});
  }
}

}  // namespace brakmoor
