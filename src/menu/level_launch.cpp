// Level launch: the Campaign and Survival chapter cards and their arrows, the locks of the
// level buttons, launching a level into its scene, and the default-room map choice.

#include <charconv>
#include <string>

#include "combat/level/level_loader_script.h"
#include "combat/level/level_table.h"
#include "menu/menu_internal.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/constant_string.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

// Index of the sixth card, counted from 0, matching the six chapters in SetChapterLevel. The right
// arrow follows this constant while paging stops at the size of Item, so the two have to change
// together.
constexpr int kLastCard = 5;

void Count(PlayerEngagement::Counter counter, std::int32_t value) {
  if (PlayerEngagement* e = PlayerEngagement::Instance()) e->Send(counter, value);
}

// An index outside the card list is ignored, so callers needn't check it first.
void ShowCard(ChapterCards& cards, std::int32_t index, bool shown) {
  if (index >= 0 && index < static_cast<std::int32_t>(cards.Item.size()))
    menu::Show(cards.Item[static_cast<std::size_t>(index)].panel, shown);
}

}  // namespace

// Levels of chapter 1 share two scenes: "Level1.1.1" for survival and "Level1.1" otherwise. A name
// from another chapter, or one that doesn't parse, is used as the scene name unchanged.
std::string LevelSceneName(const std::string& levelName) {
  const auto id = ParseLevelName(levelName);
  if (id && id->chapter == 1) return id->survival ? "Level1.1.1" : "Level1.1";
  return levelName;
}

// ---- Chapter cards

// Every opening looks like the first: the chapter-1 card alone, with the arrows it calls for
// (cards and arrows left from paging in an earlier opening are reset).
void PlayerInventoryUI::OpenChapterPanel(ChapterCards& cards, std::int32_t& index, const std::string& panelName) {
  // `index` isn't reset here: the campaign and survival tab clicks set it to 0 before calling.
  ActivatePanel(panelName);
  for (ChapterItems& card : cards.Item) menu::Show(card.panel, false);
  ShowCard(cards, index, true);
  menu::Show(cards.navigationLeft, index > 0);
  menu::Show(cards.navigationRight, index < kLastCard);
}

// One step right (+1) or left (-1): every card hidden, the new one shown, both arrows set.
void PlayerInventoryUI::ShowChapterCard(ChapterCards& cards, std::int32_t& index, int step) {
  // The size is made signed before 1 is subtracted, so an empty list gives -1 and the step is
  // refused; unsigned arithmetic would wrap to a huge limit. With six cards, a step right from
  // index 5 returns here.
  if (step > 0 && index >= static_cast<std::int32_t>(cards.Item.size()) - 1) return;
  if (step < 0 && index <= 0) return;
  for (ChapterItems& card : cards.Item) menu::Show(card.panel, false);
  // `index` refers to campaignIndex or survivalIndex, so the step is remembered, and LoadLevel
  // later derives the chapter from it.
  index += step;
  ShowCard(cards, index, true);
  menu::Show(cards.navigationLeft, index > 0);
  menu::Show(cards.navigationRight, index < kLastCard);
}

void PlayerInventoryUI::CampaignNavigationRight() { ShowChapterCard(_campaignChapterItem, campaignIndex, 1); }
void PlayerInventoryUI::CampaignNavigationLeft() { ShowChapterCard(_campaignChapterItem, campaignIndex, -1); }
void PlayerInventoryUI::SurvivalNavigationRight() { ShowChapterCard(_survivalChapterItem, survivalIndex, 1); }
void PlayerInventoryUI::SurvivalNavigationLeft() { ShowChapterCard(_survivalChapterItem, survivalIndex, -1); }

// ---- Locks

void PlayerInventoryUI::SetChapterLevel() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  // Chapters are numbered from 1 for the GameManager and from 0 in the panel's arrays, hence c -
  // 1.
  for (int c = 1; c <= 6; ++c) {
    const auto lock = [](std::vector<LevelItems>& levels, const std::vector<bool>& unlocked) {
      // Stops at the shorter of the two lists; level buttons without an unlock flag keep the lock
      // image as it was.
      for (std::size_t i = 0; i < unlocked.size() && i < levels.size(); ++i)
        menu::Show(levels[i].lockImage, !unlocked[i]);
    };
    lock(_campaignChapter[static_cast<std::size_t>(c - 1)], hub->CampaignUnlocks(c));
    lock(_survivalChapter[static_cast<std::size_t>(c - 1)], hub->SurvivalUnlocks(c));
  }
}

// ---- Launching

void PlayerInventoryUI::LoadLevel(Image& level) {
  if (inventorySFX) inventorySFX->CreateRoomUI();
  // The button's own "Lock" child decides, not the GameManager's unlock lists. A button without
  // such a child counts as open.
  Transform* lock = level.transform().Find("Lock");
  if (lock && lock->sceneObject().activeInScene()) return log().Info("Level Is Locked");
  const std::string name = level.sceneObject().name();
  if (LevelLoaderScript* briefing = LevelLoaderScript::Instance()) briefing->LoadLevelData(name);
  menu::Show(LoadScreen, true);
  // A time scale of 0 is put back to 1 before the load; other scales are left alone.
  if (time().timeScale == 0) device().time().timeScale = 1;
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  if (campaignPanel && campaignPanel->activeInScene()) {
    // Cards count from 0 and chapters from 1, so the third card, index 2, gives chapter 3. This
    // must be set before the saves below, which depend on it.
    hub->CampChap = campaignIndex + 1;
    Count(PlayerEngagement::Counter::CampSurvClicked, AddToStatistic(hub->VisitCampSurvClicked, 1));
  }
  if (survivalPanel && survivalPanel->activeInScene()) {
    hub->CampChap = survivalIndex + 1;
    Count(PlayerEngagement::Counter::CampSurvClicked, AddToStatistic(hub->VisitCampSurvClicked, 10));
  }
  // The enemy record is built from CampChap: the level's enemies get the chapter's strength.
  hub->SaveChapterSelection();
  hub->LoadChapterSelection();
  hub->SaveEnemyState();
  hub->LoadEnemyState();
  // Keeps the button's level name, not the scene name, because several levels of chapter 1 share
  // one scene.
  hub->level = name;
  StartSequence(LoadAsynchronously(LevelSceneName(name)));
}

void PlayerInventoryUI::closeLoadLevel(SceneObject& obj) { obj.SetActive(false); }

// ---- The default-room map

void PlayerInventoryUI::OnMapSelectection(Image& mapImage) {
  if (inventorySFX) inventorySFX->ButtonUI();
  const std::string& name = mapImage.sceneObject().name();
  // from_chars reads the leading digits and leaves the value untouched when there are none: "2
  // Name" gives 2, while "Name" stays at -1, which MapIndex doesn't store.
  std::int32_t no = -1;
  std::from_chars(name.data(), name.data() + name.size(), no);
  Button* button = mapImage.sceneObject().FindComponent<Button>();
  if (!button) return;
  Ref<PlayerInventoryUI> self(this);
  // The map is chosen when the button's click actions run, after this method has returned. The
  // number is therefore captured by value and the panel through a handle that is tested first.
  button->clickActions.Add([self, no] {
    if (self) self->MapIndex(no);
  });
}

void PlayerInventoryUI::MapIndex(std::int32_t no) {
  // The bounds guard the array index. A number outside 0 to 3 writes no preference, yet the panel
  // switch below still happens.
  if (no >= 0 && no <= 3) {
    const char* map = ConstantString::DefaultRoomModeMaps[no];
    device().prefs().WriteString(ConstantString::DefaultRoomModeKey, map);
    log().Info(map);
  }
  ActivatePanel("");
}

}  // namespace brakmoor
