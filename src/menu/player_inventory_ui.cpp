// The menu controller's life: start-up in its order, the frame steps, and the operations
// that controls call by name.

#include "menu/player_inventory_ui.h"

#include "menu/menu_internal.h"
#include "menu/player_inventory_sfx.h"
#include "multiplayer/chat_controller.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/room_controller.h"
#include "platform/clients/room_client.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {
namespace {
// The volumes (dB) a first start writes. The clips peak near full scale, so a level at this
// setting peaks about 10 dB below it: clearly heard, with room above for a louder choice.
constexpr float kFirstStartVolume = -10;
}  // namespace

// The strings are what controls look up, so they are a contract with the scene: a method can be
// renamed freely, but changing its string breaks each control that still uses the old one. A new
// operation needs an entry here before a control can call it by name.
const CallTable* PlayerInventoryUI::calls() const {
  using P = PlayerInventoryUI;
  using E = CallEntry;
  // Built on the first call and shared by all menu objects, since entries hold member pointers and
  // no object.
  static const CallTable table(std::vector<E>{
      CallTable::Entry("ActivatePanel", &P::ActivatePanel),
      CallTable::Entry("StoreTabClick", &P::StoreTabClick),
      CallTable::Entry("WeaponTabClick", &P::WeaponTabClick),
      CallTable::Entry("ConsumableTabClick", &P::ConsumableTabClick),
      CallTable::Entry("CharacterTabClick", &P::CharacterTabClick),
      CallTable::Entry("MissionTabClick", &P::MissionTabClick),
      CallTable::Entry("LeaderboardClick", &P::LeaderboardClick),
      CallTable::Entry("FriendTabClick", &P::FriendTabClick),
      CallTable::Entry("MessageTabClick", &P::MessageTabClick),
      CallTable::Entry("SettingTabClick", &P::SettingTabClick),
      CallTable::Entry("PlayerProfileTabClick", &P::PlayerProfileTabClick),
      CallTable::Entry("MapSelectionTabClick", &P::MapSelectionTabClick),
      CallTable::Entry("CampaignTabClick", &P::CampaignTabClick),
      CallTable::Entry("SurvivalTabClick", &P::SurvivalTabClick),
      CallTable::Entry("AllTabClose", &P::AllTabClose),
      CallTable::Entry("MultiplayerTabClick", &P::MultiplayerTabClick),
      CallTable::Entry("SinglePlayerTabClick", &P::SinglePlayerTabClick),
      CallTable::Entry("MultiplayerNotificationOkay", &P::MultiplayerNotificationOkay),
      CallTable::Entry("closeNotEnoughGold", &P::closeNotEnoughGold),
      CallTable::Entry("LogOut", &P::LogOut),
      CallTable::Entry("OnWeaponTabClick", &P::OnWeaponTabClick),
      CallTable::Entry("OnWeaponPurchaseButtonClick", &P::OnWeaponPurchaseButtonClick),
      CallTable::Entry("OnWeaponUpgrade", &P::OnWeaponUpgrade),
      CallTable::Entry("OnWeaponEquipButtonClick", &P::OnWeaponEquipButtonClick),
      CallTable::Entry("WeaponEquipped1", &P::WeaponEquipped1),
      CallTable::Entry("WeaponEquipped2", &P::WeaponEquipped2),
      CallTable::Entry("WeaponEquipped3", &P::WeaponEquipped3),
      CallTable::Entry("CloseWeaponEquipped", &P::CloseWeaponEquipped),
      CallTable::Entry("OnConsumableItemClick", &P::OnConsumableItemClick),
      CallTable::Entry("OnGoldPackClick", &P::OnGoldPackClick),
      CallTable::Entry("OnCharacterItemClick", &P::OnCharacterItemClick),
      CallTable::Entry("OnCharacterPurchaseButtonClick", &P::OnCharacterPurchaseButtonClick),
      CallTable::Entry("OnCharacterEquippedButtonclick", &P::OnCharacterEquippedButtonclick),
      CallTable::Entry("CharacterHeaderAndPanelActivation", &P::CharacterHeaderAndPanelActivation),
      CallTable::Entry("checkEquippedValidation", &P::checkEquippedValidation),
      CallTable::Entry("CampaignNavigationRight", &P::CampaignNavigationRight),
      CallTable::Entry("CampaignNavigationLeft", &P::CampaignNavigationLeft),
      CallTable::Entry("SurvivalNavigationRight", &P::SurvivalNavigationRight),
      CallTable::Entry("SurvivalNavigationLeft", &P::SurvivalNavigationLeft),
      CallTable::Entry("MapIndex", &P::MapIndex),
      CallTable::Entry("OnCampMissionClaim", &P::OnCampMissionClaim),
      CallTable::Entry("OnSurvMissionClaim", &P::OnSurvMissionClaim),
      CallTable::Entry("OnMulMissionClaim", &P::OnMulMissionClaim),
      CallTable::Entry("OnMissionTabClick", &P::OnMissionTabClick),
      CallTable::Entry("OnSettingItemClick", &P::OnSettingItemClick),
      CallTable::Entry("OnPlayerStatisticsTabClick", &P::OnPlayerStatisticsTabClick),
      CallTable::Entry("OnPlayerProfileMultiplayerTabClick", &P::OnPlayerProfileMultiplayerTabClick),
      CallTable::Entry("ClearAllLeaderboards", &P::ClearAllLeaderboards),
      CallTable::Entry("ActivateLeaderboardHeaderPanel", &P::ActivateLeaderboardHeaderPanel),
      CallTable::Entry("GetFriends", &P::GetFriends),
      CallTable::Entry("GetChatFriend", &P::GetChatFriend),
      CallTable::Entry("GetFriendName", &P::GetFriendName),
      CallTable::Entry("InputFriendId", &P::InputFriendId),
      CallTable::Entry("SentFriendRequest", &P::SentFriendRequest),
      CallTable::Entry("FriendListAndRoomInvitationListActivation", &P::FriendListAndRoomInvitationListActivation),
      CallTable::Entry("DeselectFriendRows", &P::DeselectFriendRows),
      CallTable::Entry("DeselectChatRows", &P::DeselectChatRows),
      CallTable::Entry("OnSetDisplayName", &P::OnSetDisplayName),
      CallTable::Entry("ActivateDisplayNamePopUps", &P::ActivateDisplayNamePopUps),
      CallTable::Entry("CloseDisplayNamePopUps", &P::CloseDisplayNamePopUps),
      CallTable::Entry("SetMasterVol", &P::SetMasterVol),
      CallTable::Entry("SetMusicVol", &P::SetMusicVol),
      CallTable::Entry("SetSFXVol", &P::SetSFXVol),
      CallTable::Entry("SetMiniMap", &P::SetMiniMap),
      CallTable::Entry("SetJoystick", &P::SetJoystick),
      CallTable::Entry("OpenFacebookLink", &P::OpenFacebookLink),
      CallTable::Entry("OpenPrivacyPolicy", &P::OpenPrivacyPolicy),
      CallTable::Entry("OpenTermsCondition", &P::OpenTermsCondition),
      CallTable::Entry("RateThisGame", &P::RateThisGame),
      CallTable::Entry("RateAppPopUp", &P::RateAppPopUp),
      CallTable::Entry("RateApp", &P::RateApp),
  });
  return &table;
}

// The three helpers sit on the same object as the menu and may be absent, so their users test them
// first. They are looked up here because OnStart already plays a sound through inventorySFX when
// it opens the mode page.
void PlayerInventoryUI::OnCreate() {
  roomController = Ref<RoomController>(sceneObject().FindComponent<RoomController>());
  chatController = Ref<ChatController>(sceneObject().FindComponent<ChatController>());
  inventorySFX = Ref<PlayerInventorySfx>(sceneObject().FindComponent<PlayerInventorySfx>());
}

// The order of the steps carries meaning: missions are judged before the scene tallies are
// cleared, the save files are read before anything is drawn from them, and preference defaults are
// written before they are read back.
void PlayerInventoryUI::OnStart() {
  GameManager* hub = GameManager::Instance();
  // Later steps, LoadData among them, use the hub without testing it, so nothing may run past this
  // point without one.
  if (!hub) return log().Error("The menu has no state hub");
  Preferences& prefs = device().prefs();

  // 1. The mode page last shown.
  if (!prefs.Has(ConstantString::ModeKey)) prefs.WriteString(ConstantString::ModeKey, ConstantString::Singleplayer);
  const std::string mode = prefs.ReadString(ConstantString::ModeKey);
  // The click handlers do the whole job of a tab press, including sound, visit count and writing
  // the mode back. A stored value that is neither mode runs neither handler and leaves both pages
  // as they were.
  if (mode == ConstantString::Multiplayer) MultiplayerTabClick();
  if (mode == ConstantString::Singleplayer) SinglePlayerTabClick();
  // 2. The mission board, on the profile as the hub holds it before the records are read.
  CampaignMissionCompletion();
  SurvivalMissionCompletion();
  // Judging only decides which claim buttons are visible. Whether they read CLAIM or CLAIMED is
  // painted later by InitiateUI, once the mission record has been loaded.
  MultiplayerMissionCompletion();
  // 3, 4.
  log().Info("PlayingSec: " + std::to_string(hub->PlayingSec));
  // Has to stay below the judging above, which would otherwise see the scene tallies already at 0.
  InitializeGameManagerVariable();
  // 5, 6, 7.
  LoadData();
  // Draws from the hub's records, so it cannot move above LoadData.
  InitiateUI();
  // The empty name closes the content panels without a sound and without counting an inventory
  // visit.
  ActivatePanel("");
  // 8.
  if (killsLeaderboard) ActivateLeaderboardStats(*killsLeaderboard);
  WeaponStats();
  // The stars are painted from the hub's chapter flags, so this too waits for the save files.
  MissionStar();
  MakePurchaseValidate();
  // 9, 10.
  ShowLoaderScreen();
  // A scale of exactly 0 would leave scaled time standing still in the menu. Other values are
  // kept.
  if (time().timeScale == 0) device().time().timeScale = 1;
  // 11. Preference defaults and the volumes.
  if (!prefs.Has(ConstantString::DefaultRoomModeKey))
    prefs.WriteString(ConstantString::DefaultRoomModeKey, ConstantString::DefaultRoomModeMap1);
  if (!prefs.Has(ConstantString::PlayerModeKey))
    prefs.WriteString(ConstantString::PlayerModeKey, ConstantString::Solo);
  // Each key is tested by itself: if only the effects volume is missing, it alone gets -10 and the
  // player's other two choices stay.
  for (const char* key : {ConstantString::MasterVol, ConstantString::MusicVol, ConstantString::SFXVol})
    if (!prefs.Has(key)) prefs.WriteFloat(key, kFirstStartVolume);
  // The keys exist by now, so these reads return either the player's value or the default just
  // written. The hub holds all three volumes before the first slider moves.
  hub->MasterVol = prefs.ReadFloat(ConstantString::MasterVol);
  hub->MusicVol = prefs.ReadFloat(ConstantString::MusicVol);
  hub->SFXVol = prefs.ReadFloat(ConstantString::SFXVol);
  if (MasterVolSlider) MasterVolSlider->SetValue(hub->MasterVol);
  if (MusicVolSlider) MusicVolSlider->SetValue(hub->MusicVol);
  if (SFXVolSlider) SFXVolSlider->SetValue(hub->SFXVol);
  // 12. Settings toggles.
  auto set = [](const Ref<Toggle>& t, bool on) {
    // The conditions passed in make the toggles exclusive: JoystickMode 1 turns Floating on and
    // the other two off. A mode outside 0 to 2 would turn all three off.
    if (t) t->SetIsOn(on);
  };
  set(NorthUp, hub->MiniMapNorthUp);
  set(Rotating, !hub->MiniMapNorthUp);
  set(FixedJoystick, hub->JoystickMode == 0);
  set(FloatingJoystick, hub->JoystickMode == 1);
  set(VariableJoystick, hub->JoystickMode == 2);
  // 13. The friends' names for the chat service.
  AddChatFriend();
  // 14. A player without a display name is asked for one.
  menu::Show(DisplayNamePopUp, hub->displayName.empty());
  // Field and message are emptied even when the pop-up stays hidden, so it has no leftover text
  // when it is opened later.
  if (DisplayNameIF) DisplayNameIF->SetTextQuietly("");
  if (DisplayNameMessage) DisplayNameMessage->text.clear();
  // 15. The rate prompt comes last.
  RatePromptAtStartUp();
}

// The displays are polled: each frame sets them from the current state, so code that changes that
// state, such as the purchasing flag, need not touch the screen.
void PlayerInventoryUI::OnFrame() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  // Once per visit, on the first frame after the backend statistics have arrived.
  if (!makeStartupConnection && !hub->GettingData) {
    // Set before the call and not cleared here, so the check does not run again if GettingData
    // later goes true and back to false.
    makeStartupConnection = true;
    checkEquippedValidation();
  }
  ShowLoaderScreen();
  menu::Show(PurchaseLoader, hub->purchasing);
  UIReferences();
  menu::Show(InternetConnectionDisplay, device().app().reachability() == Reachability::NotReachable);
  ProcessingPurchase();
}

// A missing client counts as not ready, and a missing room controller as still waiting. With both
// present the cover is up while the client is not ready and the first connection is awaited;
// either one changing takes it down.
void PlayerInventoryUI::ShowLoaderScreen() {
  const RoomClient* client = device().FindSubsystem<RoomClient>();
  // Only the first connection of a visit is waited for: while the room service cannot be
  // reached the menu is open, and the multiplayer page says so.
  menu::Show(LoaderScreen,
             (!client || !client->IsReady()) && (!roomController || roomController->AwaitingFirstConnection()));
  // Runs after the cover has been set, so a waiting notice appears in the same frame the cover
  // goes. The flag is tested first because calling with it false would hide a notice the player is
  // still reading.
  if (multiplayerNoticeDue_) ShowMultiplayerNoticeIfDue();
}

// Sets the counts of the last played scene back to 0. A new tally of that kind must join the list,
// or its value is carried into the next scene. The hub is not tested here; OnStart has done so.
void PlayerInventoryUI::InitializeGameManagerVariable() {
  GameManager* hub = GameManager::Instance();
  for (std::int32_t GameManager::*tally :
       {&GameManager::diamondsInTheScene, &GameManager::grenadeKillsInTheScene, &GameManager::knifeKillsInTheScene,
        &GameManager::bazookaKillsInTheScene, &GameManager::KillsInTheScene, &GameManager::headShotInTheScene,
        &GameManager::MulKillsInTheScene, &GameManager::damageInTheScene, &GameManager::MulHeadshotInTheScene,
        &GameManager::rankInTheScene})
    hub->*tally = 0;
}

// Every save file into the hub, in this order. Records that an update made outdated are
// written afresh from their defaults first.
void PlayerInventoryUI::LoadData() {
  // Relies on OnStart having returned early when there is no hub.
  GameManager& hub = *GameManager::Instance();
  hub.LoadPurchaseData();
  hub.LoadGameSetting();
  hub.LoadEquipped();
  hub.LoadAllPriceData();
  // Follows the load of the same record, as does the Ak102 refresh below; put before it, the load
  // would come after the rewrite.
  hub.RefreshOutdatedPriceData();
  hub.LoadLevel();
  hub.LoadCampChapMission();
  hub.LoadMissionData();
  // These two rifles are loaded by direct calls and the others through the index list below, which
  // names 2 to 16 once each. A rifle added to the game needs a place in one of them, and an index
  // in the list must have a catalogue row, because the lookup is dereferenced untested.
  hub.LoadWeaponAk101Data();
  hub.LoadWeaponAk102Data();
  hub.RefreshOutdatedAk102Data();
  // The other rifles by weapon index, in the order the menu has always read them.
  for (int weaponIndex : {3, 9, 6, 11, 12, 13, 14, 5, 7, 8, 4, 15, 10, 16, 2}) (hub.*RifleRowOf(weaponIndex)->load)();
}

// Shows loaded state and reads no file itself. The three mission calls repaint face, label and
// touch handling of the claim buttons from the claimed flags, without changing which buttons are
// visible.
void PlayerInventoryUI::InitiateUI() {
  SetChapterLevel();
  SetCampaignMission();
  SetSurvivalMission();
  SetMultiplayerMission();
  SetEquippedDataUI();
}

}  // namespace brakmoor
