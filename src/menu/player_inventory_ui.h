#pragma once
// The menu controller. One component on the menu's central object, its operations split by
// panel over several source files:
//   player_inventory_ui.cpp  start-up, the frame steps, the call table
//   menu_shell.cpp           content panels, tabs, mode pages, notices, highlighting, scene loading
//   profile_labels.cpp       the labels refreshed every frame
//   store_panel.cpp          rifle, upgrade, consumable and character purchases; purchase repair
//   equipment_panel.cpp      equipping rifles and characters, the equipment check, rifle stats
//   level_launch.cpp         chapter cards, locks, level launch, the map choice
//   mission_board.cpp        judging the missions, claims, mission tabs, the level stars
//   settings_panel.cpp       settings tabs, volumes, minimap and joystick, links, the rate prompt
//   leaderboard_panel.cpp    profile page tabs, the four leaderboards, a friend's statistics
//   friends_panel.cpp        friend lists and rows, chat partner, adding friends, the display name
// Every reference below is set by the scene builder and only read by the code.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "multiplayer/menu_host.h"
#include "platform/clients/backend_client.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class GameManager;
class SceneObject;
class Image;
class InputField;
class Label;
class ChatController;
class RoomController;
class PlayerInventorySfx;
class Slider;
class Toggle;

// ---- Entries of the item lists
struct LevelItems {
  Ref<SceneObject> lockImage;
};
struct ChapterItems {
  Ref<SceneObject> panel;
};
struct ChapterCards {
  std::vector<ChapterItems> Item;
  Ref<SceneObject> navigationLeft, navigationRight;
};
struct MapItems {
  Ref<SceneObject> map1, map2, map3, map4;
};
struct CharacterItems {
  Ref<Image> image;
  Ref<SceneObject> panel, purchase, equip;
};
struct SettingItems {
  Ref<Image> image;
  Ref<SceneObject> panel;
};
struct CharacterEquipItems {
  Ref<SceneObject> equip;
  Ref<Image> image;  // its label is the image's child "Text"
};
struct WeaponPurchaseItems {
  Ref<SceneObject> purchaseWep, equipWep;
};
struct MissionItems {
  Ref<Image> image;
  Ref<SceneObject> panel;
};
struct MissionButtonItems {
  Ref<Image> ButtonImage;
};
struct StatisticsItems {
  Ref<Image> image;
  Ref<SceneObject> panel;
};
struct LeaderboardItems {
  Ref<Image> image;
};
struct EquippedWeaponItems {
  std::string WeaponSprite;
  std::string WeaponString;
};
struct WeaponTabItems {
  Ref<Image> TabImage;
  Ref<SceneObject> WeaponPanel;
};

// The labels of one rifle, by weapon index (named in the scene "<rifle>MultiDamageWep" ...).
struct WeaponLabels {
  Ref<Label> MultiDamageWep, DamageWep, FireRateWep, ClipSizeWep, priceWep;
  Ref<Label> Status;   // "<rifle>Status", store rifles only; no operation writes it
  std::string Sprite;  // "<rifle>Sprite", "<rifle>Text": read by no operation
  std::string Text;
};

class PlayerInventoryUI : public MenuHost {
 public:
  // 1, 2
  std::int32_t weaponIndex = 0;
  Ref<RoomController> roomController;
  Ref<ChatController> chatController;
  Ref<PlayerInventorySfx> inventorySFX;

  // 3. Chapter cards (index 0 is chapter 1)
  std::array<std::vector<LevelItems>, 6> _campaignChapter;  // _campaignChapter1 .. _campaignChapter6
  std::array<std::vector<LevelItems>, 6> _survivalChapter;  // _survivalChapter1 .. _survivalChapter6
  MapItems _maps;
  ChapterCards _campaignChapterItem, _survivalChapterItem;

  // 4. Item lists
  std::vector<CharacterItems> _characterItem;
  std::vector<SettingItems> _settingItem;
  std::vector<CharacterEquipItems> _characterEquip;
  std::vector<WeaponPurchaseItems> _weaponPurchaseButton;  // by weapon index
  std::vector<MissionItems> _missionItem;
  std::vector<MissionButtonItems> _campMissionButton, _survMissionButton, _mulMissionButton;
  std::vector<StatisticsItems> _playerStatisticsItem, _playerStatisticsMultiplayerItem;
  std::vector<LeaderboardItems> _leaderboardItem;
  std::vector<EquippedWeaponItems> _equippedWeaponItem;  // by weapon index
  std::vector<WeaponTabItems> _weaponTab;

  // 5. Colours
  Color tabDown, tabUp, buttonTabDown, buttonTabUp, headerTabDown, headerTabUp, tabTextDown, tabTextUp, claimedText,
      missionCompleted, missionUnompleted;

  // 6. Panels: the two mode pages, the sixteen content panels, the leaderboards
  Ref<SceneObject> multiplayerPanel, singleplayerPanel;
  Ref<SceneObject> storePanel, weaponPanel, consumablePanel, characterPanel, missionPanel, leaderboardPanel, friendPanel,
      messagePanel, settingPanel, playerProfilePanel, campaignPanel, survivalPanel, mapSelectionPanel, InsideRoomPanel,
      CustomRoomPanel, CreateCustomRoomPanel;
  Ref<SceneObject> killsLeaderboard, winsLeaderboard, headshotLeaderboard, damageLeaderboard;
  std::string leaderboardRowTemplate;
  Ref<SceneObject> KillsLeaderboardContent, WinsLeaderboardContent, HeadshotsLeaderboardContent,
      DamageLeaderboardContent;

  // 7. Notices and small objects
  Ref<SceneObject> friendList, roomInvitation;
  Ref<Label> playerStatsLabel, playerStatsText;
  Ref<SceneObject> WeaponPriority, NotEnoughGold, AgreementDisplay, InternetConnectionDisplay;

  // 8. Labels refreshed every frame
  Ref<Label> gold, diamond, medicineAmount, knifeAmount, grenadeAmount, bazookaAmount, gasMask, swat, swatGuy,
      equippedCharacter;
  Ref<Label> campMission, campKnifekills, campGrenadeKills, campBazookaKills, campKills, campHeadshots;
  Ref<Label> survMission, survKnifekills, survGrenadeKills, survBazookaKills, survKills, survHeadshots;
  Ref<Label> mulRank, mulMatches, mulWins, mulKills, mulDamage, mulHeadshots;
  std::array<WeaponLabels, 17> weaponLabels;  // by weapon index (also 9's sprites and names, 13's rifle statuses)
  Ref<Label> swatPrice, swatGuyPrice, gasMaskPrice, medPrice, knifePrice, grenadePrice, bazookaPrice;

  // 9. The three equipped slots
  Ref<Image> Weapon1Image, Weapon2Image, Weapon3Image;
  Ref<Label> Weapon1Text, Weapon2Text, Weapon3Text;

  // 10
  Ref<Label> DisplayName;
  Ref<SceneObject> LoadScreen;
  Ref<Slider> slider;
  Ref<SceneObject> LoaderScreen, PurchaseLoader;
  Ref<Slider> MasterVolSlider, MusicVolSlider, SFXVolSlider;

  // 11. Rows spawned at run time
  std::map<std::string, Ref<SceneObject>> killsLeaderboardRows, winsLeaderboardRows, headshotLeaderboardRows,
      damageLeaderboardRows, friendRows;
  std::vector<std::string> friends;
  const std::vector<std::string>& FriendNames() const override { return friends; }

  // 12
  std::int32_t campaignIndex = 0, survivalIndex = 0;
  bool makeStartupConnection = false;

  // 13. Status labels (the rifles' are in weaponLabels)
  Ref<Label> swatStatus, swatGuyStatus, gasMaskStatus, medicineStatus, knifeStatus, grenadeStatus, bazookaStatus;

  // 14-18
  Ref<Toggle> NorthUp, Rotating, FixedJoystick, FloatingJoystick, VariableJoystick;
  Ref<SceneObject> DisplayNamePopUp;
  Ref<InputField> DisplayNameIF;
  Ref<Label> DisplayNameMessage;
  Ref<SceneObject> RateAppDisplay;
  std::int32_t rateCounter = 25, remindCounter = 10;
  Ref<SceneObject> MultiplayerNotification;
  Ref<Toggle> MarkAsRead;
  std::vector<FriendInfo> _friends;
  std::string friendSearchString;
  // Where the friend panel answers an add-friend request: the backend's message when it is
  // refused (no such player), cleared when a friend is added.
  Ref<Label> AddFriendMessage;

  // ---- Shell (menu_shell.cpp)
  void ActivatePanel(const std::string& panelNameToBeActivated) override;
  void StoreTabClick();
  void WeaponTabClick();
  void ConsumableTabClick();
  void CharacterTabClick();
  void MissionTabClick();
  void LeaderboardClick();
  void FriendTabClick();
  void MessageTabClick();
  void SettingTabClick();
  void PlayerProfileTabClick();
  void MapSelectionTabClick();
  void CampaignTabClick();
  void SurvivalTabClick();
  void AllTabClose();
  void MultiplayerTabClick();
  void SinglePlayerTabClick();
  void TabDown(Image& image);
  void TabUp(Image& image);
  void OnButtonTabDown(Image& image);
  void OnButtonTabUp(Image& image);
  void OnHeaderTabDown(Image& image);
  void OnHeaderTabUp(Image& image);
  void MultiplayerNotificationOkay();
  void closeNotEnoughGold();
  void LogOut();
  Sequence LoadAsynchronously(std::string sceneName);

  // ---- Start-up pieces
  void InitializeGameManagerVariable();
  void LoadData();
  void InitiateUI();
  void UIReferences();  // profile_labels.cpp

  // ---- Store (store_panel.cpp)
  void OnWeaponPurchaseButtonClick(std::int32_t mount);
  void OnWeaponUpgrade(std::int32_t no);
  void OnConsumableItemClick(std::int32_t mount);
  // The gold packs of the store panel (0 to 4), bought through the platform's purchase store.
  void OnGoldPackClick(std::int32_t mount);
  void OnCharacterPurchaseButtonClick(std::int32_t mount);
  void MakePurchaseValidate();
  void ProcessingPurchase();

  // ---- Equipment (equipment_panel.cpp)
  void OnWeaponTabClick(std::int32_t mount);
  void OnWeaponEquipButtonClick(std::int32_t mount);
  void WeaponEquipped1();
  void WeaponEquipped2();
  void WeaponEquipped3();
  void CloseWeaponEquipped();
  void OnCharacterItemClick(std::int32_t mount);
  void OnCharacterEquippedButtonclick(std::int32_t mount);
  void CharacterHeaderAndPanelActivation();
  void checkEquippedValidation();
  void SetEquippedDataUI();
  void WeaponStats();
  void ak101stats();

  // ---- Level launch (level_launch.cpp)
  void CampaignNavigationRight();
  void CampaignNavigationLeft();
  void SurvivalNavigationRight();
  void SurvivalNavigationLeft();
  void SetChapterLevel();
  void LoadLevel(Image& level);
  void closeLoadLevel(SceneObject& obj);
  void OnMapSelectection(Image& mapImage);
  void MapIndex(std::int32_t no);

  // ---- Mission board (mission_board.cpp)
  void CampaignMissionCompletion();
  void SurvivalMissionCompletion();
  void MultiplayerMissionCompletion();
  void SetCampaignMission();
  void SetSurvivalMission();
  void SetMultiplayerMission();
  void OnCampMissionClaim(std::int32_t mount);
  void OnSurvMissionClaim(std::int32_t mount);
  void OnMulMissionClaim(std::int32_t mount);
  void OnMissionTabClick(std::int32_t mount);
  void MissionStar();

  // ---- Settings (settings_panel.cpp)
  void OnSettingItemClick(std::int32_t mount);
  void SetMasterVol();
  void SetMusicVol();
  void SetSFXVol();
  void SetMiniMap(bool mount);
  void SetJoystick(std::int32_t mount);
  void OpenFacebookLink();
  void OpenPrivacyPolicy();
  void OpenTermsCondition();
  void RateThisGame();
  void RateAppPopUp();
  void RateApp(std::int32_t mount);
  void RatePromptAtStartUp();  // start-up step 15

  // ---- Profile and leaderboards (leaderboard_panel.cpp)
  void OnPlayerStatisticsTabClick(std::int32_t mount);
  void OnPlayerProfileMultiplayerTabClick(std::int32_t mount);
  void RequestLeaderboards();  // the four boards, as the leaderboard tab asks for them
  void GetKillsLeaderboard(std::string statisticsName);
  void GetWinsLeaderboard(std::string statisticsName);
  void GetHeadshotsLeaderboard(std::string statisticsName);
  void GetDamageLeaderboard(std::string statisticsName);
  void OnGetKillsLeadboard(const LeaderboardResult& result);
  void OnGetWinsLeadboard(const LeaderboardResult& result);
  void OnGetHeadshotsLeadboard(const LeaderboardResult& result);
  void OnGetDamageLeadboard(const LeaderboardResult& result);
  void ClearKillsLeaderboard();
  void ClearWinsLeaderboard();
  void ClearHeadshotsLeaderboard();
  void ClearDamageLeaderboard();
  void ClearAllLeaderboards();
  void ActivateLeaderboardStats(SceneObject& board);
  void ActivateLeaderboardHeaderPanel(const std::string& panelNameToBeActivated);
  void GetPlayerInformation(std::string playerId, std::string displayName);
  void MulDamageSuccess(const ServerFunctionResult& result);
  void MulDamageError(const BackendError& error);
  void OnError(const BackendError& error) override;  // the menu's backend requests

  // ---- Friends and the display name (friends_panel.cpp)
  enum class FriendIdType { PlayerId = 0, Username = 1, Email = 2, DisplayName = 3 };
  void GetFriends();
  void DisplayFriends(const std::vector<FriendInfo>& friendsCache);
  void GetChatFriend();
  void DisplayChatFriends(const std::vector<FriendInfo>& friendsCache);
  void GetFriendName(std::string playerName);
  void AddChatFriend();
  void InputFriendId(std::string friendId);
  void SentFriendRequest();
  void AddFriend(FriendIdType idType, const std::string& friendId);
  void FriendListAndRoomInvitationListActivation(std::string panelName);
  void DeselectFriendRows();
  void DeselectChatRows();
  void OnSetDisplayName();
  void OnSuccess(const UpdateDisplayNameResult& result);
  void OnDisplayNameError(const BackendError& error);
  void ActivateDisplayNamePopUps();
  void CloseDisplayNamePopUps();

  // The sixteen content panels in their order.
  std::array<Ref<SceneObject>*, 16> ContentPanels();

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  // The multiplayer notice is due on the multiplayer page, shown once the loader is gone.
  bool multiplayerNoticeDue_ = false;
  void ShowMultiplayerNoticeIfDue();
  void ShowLoaderScreen();
  void WeaponEquipped(int slot);
  void ShowWeaponInSlot(int weapon, const Ref<Image>& image, const Ref<Label>& text);
  void ShowChapterCard(ChapterCards& cards, std::int32_t& index, int step);
  void OpenChapterPanel(ChapterCards& cards, std::int32_t& index, const std::string& panelName);
  void PaintEquipButton(CharacterEquipItems& item, bool equipped);
  void ResetCharacterItems();
  void OnCharacterItemSelected(std::int32_t mount);
  void ReplaceStandingCharacter();
  void SaveAndReloadEquipped(GameManager& hub);
  void RepairEquipment(GameManager& hub);
};

// The scene that a level name loads: the chapter-1 levels share one scene per mode.
std::string LevelSceneName(const std::string& levelName);

}  // namespace brakmoor
