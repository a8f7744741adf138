// The menu shell: the sixteen content panels and the tabs that open them, the two mode
// pages, the multiplayer notice, tab highlighting and loading a scene with progress.

#include <algorithm>
#include <cctype>

#include "menu/menu_internal.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/constant_string.h"
#include "platform/clients/room_client.h"
#include "platform/device.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

using P = PlayerInventoryUI;
using G = GameManager;
using Counter = PlayerEngagement::Counter;

// A tab: the panel it opens and the engagement counter it raises (by 1 or by 10), if any.
struct Tab {
  // A pointer to member, so the table can be built without a menu object; OpenTab applies it to
  // the menu it is given.
  Ref<SceneObject> P::*panel;
  bool counts = false;
  Counter counter = Counter::PlayerInventory;
  // Stays null for tabs that do not count; OpenTab tests counts before it follows the pointer.
  std::int32_t G::*mirror = nullptr;
  std::int32_t add = 0;
};

// Each value is an index into kTabs, so a new tab goes at the same place in both.
enum TabName {
  kStore,
  kWeapon,
  kConsumable,
  kCharacter,
  kMission,
  kLeaderboard,
  kFriend,
  kMessage,
  kSetting,
  kPlayerProfile,
  kMapSelection,
  kCampaign,
  kSurvival,
};

// Rows follow the order of TabName. Tabs that share a counter stay apart by weight: three store
// visits and two weapon visits ask for 3 * 1 + 2 * 10 = 23. The campaign and survival rows are
// read for their add alone, since those two clicks go through OpenChapterPanel.
const Tab kTabs[] = {
    {&P::storePanel, true, Counter::StoreWeapon, &G::VisitStoreWep, 1},
    {&P::weaponPanel, true, Counter::StoreWeapon, &G::VisitStoreWep, 10},
    {&P::consumablePanel},
    {&P::characterPanel},
    {&P::missionPanel},
    {&P::leaderboardPanel},
    {&P::friendPanel},
    {&P::messagePanel},
    {&P::settingPanel},
    {&P::playerProfilePanel},
    {&P::mapSelectionPanel},
    {&P::campaignPanel, true, Counter::CampaignSurvival, &G::VisitCampSurv, 1},
    {&P::survivalPanel, true, Counter::CampaignSurvival, &G::VisitCampSurv, 10},
};

// An empty string is blank too, as all_of holds for an empty range. The unsigned char matters:
// isspace is undefined for most negative values.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// A missing panel gives the empty name, which ActivatePanel takes as a request to close
// everything.
std::string NameOf(const Ref<SceneObject>& panel) { return panel ? panel->name() : std::string(); }

void Count(Counter counter, std::int32_t value) {
  if (PlayerEngagement* e = PlayerEngagement::Instance()) e->Send(counter, value);
}

// A visit is counted in one of two places: for kStore, ActivatePanel returns before its own count
// and the count is made here; for kMission, ActivatePanel counts and this function does not.
void OpenTab(P& ui, TabName which) {
  const Tab& tab = kTabs[which];
  ui.ActivatePanel(NameOf(ui.*tab.panel));
  G* hub = G::Instance();
  if (tab.counts && hub) Count(tab.counter, AddToStatistic(hub->*tab.mirror, tab.add));
}

}  // namespace

// Holds addresses of members, valid as long as this menu object. The size has to match the list: a
// larger one would leave null pointers at the end, and ActivatePanel dereferences each element.
std::array<Ref<SceneObject>*, 16> PlayerInventoryUI::ContentPanels() {
  return {&storePanel,        &weaponPanel,        &consumablePanel, &characterPanel,
          &missionPanel,      &leaderboardPanel,   &friendPanel,     &messagePanel,
          &settingPanel,      &playerProfilePanel, &campaignPanel,   &survivalPanel,
          &mapSelectionPanel, &InsideRoomPanel,    &CustomRoomPanel, &CreateCustomRoomPanel};
}

// Panels are matched by their object name, so showing one hides the others in the same pass, and a
// name that none of them bears hides them all.
void PlayerInventoryUI::ActivatePanel(const std::string& panelNameToBeActivated) {
  const std::string& name = panelNameToBeActivated;
  // A blank name stays silent because AllTabClose has just started its own sound, which a second
  // clip would cut.
  if (!Blank(name) && name != NameOf(InsideRoomPanel) && inventorySFX) inventorySFX->MainUI();
  for (Ref<SceneObject>* panel : ContentPanels())
    if (*panel) (*panel)->SetActive((*panel)->name() == name);
  // The store, weapon, campaign and survival tabs count their own visits.
  if (name.empty()) return;
  for (const Ref<SceneObject>* own : {&campaignPanel, &survivalPanel, &storePanel, &weaponPanel})
    if (*own && (*own)->name() == name) return;
  if (G* hub = G::Instance()) Count(Counter::PlayerInventory, AddToStatistic(hub->VisitInventory, 1));
}

void PlayerInventoryUI::StoreTabClick() { OpenTab(*this, kStore); }
void PlayerInventoryUI::WeaponTabClick() { OpenTab(*this, kWeapon); }
void PlayerInventoryUI::ConsumableTabClick() { OpenTab(*this, kConsumable); }
void PlayerInventoryUI::CharacterTabClick() {
  OpenTab(*this, kCharacter);
  CharacterHeaderAndPanelActivation();
}
void PlayerInventoryUI::MissionTabClick() { OpenTab(*this, kMission); }
void PlayerInventoryUI::LeaderboardClick() {
  OpenTab(*this, kLeaderboard);
  RequestLeaderboards();
}
void PlayerInventoryUI::FriendTabClick() {
  // Further clicks while already in the lobby ask for no second join; without a room client the
  // tab still opens.
  if (RoomClient* client = device().FindSubsystem<RoomClient>(); client && !client->InLobby()) client->JoinLobby();
  OpenTab(*this, kFriend);
  GetFriends();
}
void PlayerInventoryUI::MessageTabClick() {
  OpenTab(*this, kMessage);
  GetChatFriend();
}
void PlayerInventoryUI::SettingTabClick() { OpenTab(*this, kSetting); }
void PlayerInventoryUI::PlayerProfileTabClick() { OpenTab(*this, kPlayerProfile); }
void PlayerInventoryUI::MapSelectionTabClick() { OpenTab(*this, kMapSelection); }

void PlayerInventoryUI::CampaignTabClick() {
  // Each click starts again at index 0, wherever the navigation had left the cards.
  campaignIndex = 0;
  OpenChapterPanel(_campaignChapterItem, campaignIndex, NameOf(campaignPanel));
  if (G* hub = G::Instance()) Count(Counter::CampaignSurvival, AddToStatistic(hub->VisitCampSurv, kTabs[kCampaign].add));
}

void PlayerInventoryUI::SurvivalTabClick() {
  survivalIndex = 0;
  OpenChapterPanel(_survivalChapterItem, survivalIndex, NameOf(survivalPanel));
  if (G* hub = G::Instance()) Count(Counter::CampaignSurvival, AddToStatistic(hub->VisitCampSurv, kTabs[kSurvival].add));
}

void PlayerInventoryUI::AllTabClose() {
  if (inventorySFX) inventorySFX->InsideUI();
  ActivatePanel("");
}

// OnStart runs this too when multiplayer was the last mode, so opening the menu then counts as a
// visit.
void PlayerInventoryUI::MultiplayerTabClick() {
  menu::Show(multiplayerPanel, true);
  menu::Show(singleplayerPanel, false);
  if (inventorySFX) inventorySFX->MainUI();
  Preferences& prefs = device().prefs();
  prefs.WriteString(ConstantString::ModeKey, ConstantString::Multiplayer);
  if (G* hub = G::Instance()) Count(Counter::SingleMultiPlayer, AddToStatistic(hub->VisitSingleMultiPlayer, 10));
  // 0 means the notice is still to be shown and 1 that the player ticked it away.
  if (!prefs.Has("MultiplayerNotification")) prefs.WriteInt("MultiplayerNotification", 0);
  // Not under the connection cover: the notice waits until the cover is gone.
  multiplayerNoticeDue_ = prefs.ReadInt("MultiplayerNotification") == 0;
  ShowMultiplayerNoticeIfDue();
}

// Under the cover the due flag is kept, so ShowLoaderScreen can try again on later frames. Once
// the cover is gone the flag is used up, which shows the notice once for each click that made it
// due.
void PlayerInventoryUI::ShowMultiplayerNoticeIfDue() {
  if (LoaderScreen && LoaderScreen->activeFlag()) {
    menu::Show(MultiplayerNotification, false);
    return;
  }
  menu::Show(MultiplayerNotification, multiplayerNoticeDue_);
  multiplayerNoticeDue_ = false;
}

void PlayerInventoryUI::SinglePlayerTabClick() {
  menu::Show(singleplayerPanel, true);
  menu::Show(multiplayerPanel, false);
  if (inventorySFX) inventorySFX->MainUI();
  device().prefs().WriteString(ConstantString::ModeKey, ConstantString::Singleplayer);
  if (G* hub = G::Instance()) Count(Counter::SingleMultiPlayer, AddToStatistic(hub->VisitSingleMultiPlayer, 1));
}

void PlayerInventoryUI::MultiplayerNotificationOkay() {
  // Without the tick the stored 0 stays, and the next multiplayer click brings the notice back.
  if (MarkAsRead && MarkAsRead->isOn()) device().prefs().WriteInt("MultiplayerNotification", 1);
  menu::Show(MultiplayerNotification, false);
}

void PlayerInventoryUI::closeNotEnoughGold() { menu::Show(NotEnoughGold, false); }

void PlayerInventoryUI::LogOut() {}

// ---- Tab highlighting

void PlayerInventoryUI::TabDown(Image& image) {
  image.color = tabDown;
  menu::Paint(menu::LabelAt(image.sceneObject(), "Image/Text"), tabTextDown);
}
void PlayerInventoryUI::TabUp(Image& image) {
  image.color = tabUp;
  menu::Paint(menu::LabelAt(image.sceneObject(), "Image/Text"), tabTextUp);
}
// Unlike TabDown, this leaves the button's own image alone and tints its child "Image".
void PlayerInventoryUI::OnButtonTabDown(Image& image) {
  menu::Paint(menu::ImageAt(image.sceneObject(), "Image"), buttonTabDown);
  menu::Paint(menu::LabelAt(image.sceneObject(), "Image/Text"), tabTextDown);
}
void PlayerInventoryUI::OnButtonTabUp(Image& image) {
  menu::Paint(menu::ImageAt(image.sceneObject(), "Image"), buttonTabUp);
  menu::Paint(menu::LabelAt(image.sceneObject(), "Image/Text"), tabTextUp);
}
void PlayerInventoryUI::OnHeaderTabDown(Image& image) {
  image.fillCenter = true;
  menu::Paint(menu::LabelAt(image.sceneObject(), "Text"), tabTextDown);
}
void PlayerInventoryUI::OnHeaderTabUp(Image& image) {
  image.fillCenter = false;
  menu::Paint(menu::LabelAt(image.sceneObject(), "Text"), tabTextUp);
}

// ---- Loading a scene with progress (the caller shows LoadScreen first)

Sequence PlayerInventoryUI::LoadAsynchronously(std::string sceneName) {
  // The scene name is taken by value because the coroutine outlives the call that started it. A
  // null load ends the sequence at once.
  auto load = device().scenes().LoadInBackground(sceneName);
  while (load && !load->isDone) {
    // Progress is stretched so that 0.9 fills the bar: 0.45 shows as 0.5, and anything above 0.9
    // is held at 1.
    if (slider) slider->SetValue(std::clamp(load->progress / 0.9f, 0.0f, 1.0f));
    co_await NextFrame();
  }
}

}  // namespace brakmoor
