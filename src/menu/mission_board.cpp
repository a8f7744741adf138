// The mission board: the three lists judged once when the menu opens, their claimed look,
// claims with their diamonds, the mission tabs, and the three stars of every level on the
// chapter cards.

#include "combat/level/level_table.h"
#include "menu/menu_internal.h"
#include "menu/menu_tables.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

using P = PlayerInventoryUI;
using menu::MissionList;

std::vector<MissionButtonItems>& ButtonsOf(P& ui, MissionList list) {
  switch (list) {
    case MissionList::Campaign:
      return ui._campMissionButton;
    case MissionList::Survival:
      return ui._survMissionButton;
    case MissionList::Multiplayer:
      break;
  }
  return ui._mulMissionButton;
}

// A claim button shows its mission when the mission's condition holds.
void Judge(P& ui, MissionList list) {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  const auto missions = menu::Missions(list);
  auto& buttons = ButtonsOf(ui, list);
  for (std::size_t i = 0; i < buttons.size() && i < missions.size(); ++i)
    menu::Show(buttons[i].ButtonImage, missions[i].holds(*hub));
}

// A claimed button takes no touches, its face is pressed and its label greyed.
void PaintClaimed(const P& ui, MissionButtonItems& entry, bool claimed) {
  if (!entry.ButtonImage) return;
  SceneObject& button = entry.ButtonImage->sceneObject();
  entry.ButtonImage->catchesPointer = !claimed;
  if (Image* face = menu::ImageAt(button, "Image")) {
    face->catchesPointer = !claimed;
    face->color = claimed ? ui.buttonTabDown : ui.buttonTabUp;
  }
  if (Label* label = menu::LabelAt(button, "Image/Text")) {
    label->catchesPointer = !claimed;
    label->text = claimed ? "CLAIMED" : "CLAIM";
    label->color = claimed ? ui.claimedText : Color::white();
  }
}

void ShowClaimedState(P& ui, MissionList list) {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  auto& buttons = ButtonsOf(ui, list);
  const int count = static_cast<int>(menu::Missions(list).size());
  for (int i = 0; i < static_cast<int>(buttons.size()) && i < count; ++i)
    PaintClaimed(ui, buttons[static_cast<std::size_t>(i)], menu::MissionClaimed(*hub, list, i));
}

// The button was reachable only while its mission held and was unclaimed, so the claim
// does not judge again. The flag is on disk before the diamonds are asked for.
void Claim(P& ui, MissionList list, std::int32_t mount) {
  GameManager* hub = GameManager::Instance();
  auto& buttons = ButtonsOf(ui, list);
  if (!hub || mount < 0 || mount >= static_cast<std::int32_t>(buttons.size()) ||
      mount >= static_cast<std::int32_t>(menu::Missions(list).size()))
    return;
  if (ui.inventorySFX) ui.inventorySFX->ButtonUI();
  PaintClaimed(ui, buttons[static_cast<std::size_t>(mount)], true);
  menu::MissionClaimed(*hub, list, mount) = true;
  hub->SaveMissionData();
  hub->LoadMissionData();
  hub->SetDiamondAmount(AddToStatistic(hub->DiamondAmount, menu::MissionReward(list)));
}

// The stars of one mode: card c holds the levels by name, each with "Mission1".."Mission3".
void PaintStars(const P& ui, const ChapterCards& cards, bool survival) {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  for (int chapter = 1; chapter <= 6 && chapter <= static_cast<int>(cards.Item.size()); ++chapter) {
    const Ref<SceneObject>& card = cards.Item[static_cast<std::size_t>(chapter - 1)].panel;
    if (!card) continue;
    const ChapterMissions& flags =
        survival ? hub->SurvivalChapterMissions(chapter) : hub->CampaignChapterMissions(chapter);
    for (int level = 1; level <= 6; ++level) {
      const std::string levelName = LevelName({chapter, level, survival});
      for (int mission = 1; mission <= 3; ++mission)
        menu::Paint(menu::ImageAt(*card, levelName + "/Mission" + std::to_string(mission)),
                    flags.Flag(level, mission) ? ui.missionCompleted : ui.missionUnompleted);
    }
  }
}

}  // namespace

void PlayerInventoryUI::CampaignMissionCompletion() { Judge(*this, MissionList::Campaign); }
void PlayerInventoryUI::SurvivalMissionCompletion() { Judge(*this, MissionList::Survival); }
void PlayerInventoryUI::MultiplayerMissionCompletion() { Judge(*this, MissionList::Multiplayer); }

void PlayerInventoryUI::SetCampaignMission() { ShowClaimedState(*this, MissionList::Campaign); }
void PlayerInventoryUI::SetSurvivalMission() { ShowClaimedState(*this, MissionList::Survival); }
void PlayerInventoryUI::SetMultiplayerMission() { ShowClaimedState(*this, MissionList::Multiplayer); }

void PlayerInventoryUI::OnCampMissionClaim(std::int32_t mount) { Claim(*this, MissionList::Campaign, mount); }
void PlayerInventoryUI::OnSurvMissionClaim(std::int32_t mount) { Claim(*this, MissionList::Survival, mount); }
void PlayerInventoryUI::OnMulMissionClaim(std::int32_t mount) { Claim(*this, MissionList::Multiplayer, mount); }

void PlayerInventoryUI::OnMissionTabClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->InsideUI();
  menu::Select(_missionItem, mount, tabTextDown, tabTextUp);
}

void PlayerInventoryUI::MissionStar() {
  PaintStars(*this, _campaignChapterItem, false);
  PaintStars(*this, _survivalChapterItem, true);
}

}  // namespace brakmoor
