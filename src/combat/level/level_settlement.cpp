/*
 * Ends a level: it freezes time, shows the result panel and books the outcome in the GameManager.
 * SettleLevel sets the order: consumables are written for a win or a loss, statistics only for a
 * win, then the caller's stopPlay runs, and last a won level is paid. Payment goes through
 * SettleMissions, which adds mission diamonds to the scene's sum before that sum is shown and
 * credited. The two statistic tables let one loop serve both modes.
 */
#include "combat/level/level_settlement.h"

#include <span>
#include <string>
#include <vector>

#include "combat/level/level_table.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {

namespace {

void Show(const Ref<SceneObject>& object) {
  if (object) object->SetActive(true);
}

void Show(const Ref<Image>& image) {
  if (image) image->sceneObject().SetActive(true);
}

// One statistic a settlement sends: its send operation, its mirror and the level's tally.
struct LevelStatistic {
  // Member pointers, so one row works on whichever hub is passed in.
  void (GameManager::*send)(std::int32_t);
  std::int32_t GameManager::*mirror;
  std::int32_t GameManager::*tally;  // null: the missions, which grow by one
};

using G = GameManager;
constexpr LevelStatistic kCampaignStatistics[] = {
    {&G::SetCampKnifeKills, &G::CampKnifeKills, &G::knifeKillsInTheScene},
    {&G::SetCampGrenadeKills, &G::CampGrenadeKills, &G::grenadeKillsInTheScene},
    {&G::SetCampBazookaKills, &G::CampBazookaKills, &G::bazookaKillsInTheScene},
    {&G::SetCampKills, &G::CampKills, &G::KillsInTheScene},
    {&G::SetCampHeadshots, &G::CampHeadshots, &G::headShotInTheScene},
    {&G::SetCampMissions, &G::CampMissions, nullptr},
};
constexpr LevelStatistic kSurvivalStatistics[] = {
    {&G::SetSurvKnifeKills, &G::SurvKnifeKills, &G::knifeKillsInTheScene},
    {&G::SetSurvGrenadeKills, &G::SurvGrenadeKills, &G::grenadeKillsInTheScene},
    {&G::SetSurvBazookaKills, &G::SurvBazookaKills, &G::bazookaKillsInTheScene},
    {&G::SetSurvKills, &G::SurvKills, &G::KillsInTheScene},
    {&G::SetSurvHeadshots, &G::SurvHeadshots, &G::headShotInTheScene},
    {&G::SetSurvMissions, &G::SurvMissions, nullptr},
};

// Missions, flags, saves and the unlock of a won level of its mode.
void SettleMissions(GameManager& hub, const LevelId& id, float health, const std::array<Ref<Image>, 3>& logos) {
  const std::int32_t headshotTarget = id.survival ? kSurvivalHeadshotMission : BriefingOf(id).headshotTarget;
  ChapterMissions& flags =
      id.survival ? hub.SurvivalChapterMissions(id.chapter) : hub.CampaignChapterMissions(id.chapter);
  // The third mission is reaching this point at all, so a won level earns at least one mission's
  // diamonds.
  const bool achieved[3] = {hub.headShotInTheScene >= headshotTarget, health >= kHealthMission, true};
  for (int mission = 1; mission <= 3; ++mission) {
    if (!achieved[mission - 1]) continue;
    hub.diamondsInTheScene = AddToStatistic(hub.diamondsInTheScene, kMissionDiamonds);
    Show(logos[static_cast<std::size_t>(mission - 1)]);
    // Flags are only ever set here, so replaying a level with a poorer result keeps the missions
    // already achieved.
    flags.Flag(id.level, mission) = true;
  }
  hub.SaveCampChapMission();

  auto unlock = [&](int chapter, std::size_t index) {
    std::vector<bool>& unlocks = id.survival ? hub.SurvivalUnlocks(chapter) : hub.CampaignUnlocks(chapter);
    // A shorter list is grown to six entries, the new ones locked, so the index below is always in
    // range.
    if (unlocks.size() < 6) unlocks.resize(6);
    unlocks[index] = true;
  };
  // The 1-based level number doubles as the 0-based index of the next level: winning level 3 sets
  // index 3, which is level 4. Winning level 6 of chapter 2 opens the first level of chapter 3,
  // and level 6 of chapter 6 opens nothing.
  if (id.level < 6)
    unlock(id.chapter, static_cast<std::size_t>(id.level));
  else if (id.chapter < 6)
    unlock(id.chapter + 1, 0);
  hub.SaveLevel();
}

void WriteLevelConsumables(GameManager& hub) {
  hub.SetMedicineAmount(hub.medicineInitialize);
  hub.SetKnifeAmount(hub.knifeInitialize);
  hub.SetGrenadeAmount(hub.grenadeInitialize);
  hub.SetBazookaAmount(hub.bazookaInitialize);
}

void SendLevelStatistics(GameManager& hub, bool survival) {
  // What is sent is the new total, not the increase: a mirror of 120 kills and a tally of 15 send
  // 135. Missions grow by one per won level, however many of its three missions were achieved.
  for (const LevelStatistic& s : survival ? std::span(kSurvivalStatistics) : std::span(kCampaignStatistics))
    (hub.*s.send)(AddToStatistic(hub.*s.mirror, s.tally ? hub.*s.tally : 1));
}

void PayWonLevel(GameManager& hub, Log& log, const LevelOutcome& outcome, const ResultPanels& panels) {
  // The parsed level must belong to the mode that was played. If it does not, missions and unlocks
  // are skipped with a log entry, but the diamonds gathered in the scene are still paid.
  if (const auto id = ParseLevelName(outcome.level); id && id->survival == outcome.survival)
    SettleMissions(hub, *id, outcome.health, panels.missionLogos);
  else
    log.Info(outcome.survival ? "unexpectd error occur!" : "unexpectd error occur");
  if (panels.diamonds) panels.diamonds->text = std::to_string(hub.diamondsInTheScene);
  // Must follow SettleMissions, otherwise the mission diamonds would be left out of the balance.
  hub.SetDiamondAmount(AddToStatistic(hub.DiamondAmount, hub.diamondsInTheScene));
}

}  // namespace

void HideGamePlayUI(SceneObject* player) {
  if (!player) return;
  // The interface is looked up by name under the player, so renaming that object would leave it
  // visible.
  if (Transform* ui = player->transform().Find("GamePlay UI")) ui->sceneObject().SetActive(false);
}

void SettleLevel(Device& device, const LevelOutcome& outcome, const ResultPanels& panels,
                 const std::function<void()>& stopPlay) {
  device.time().timeScale = 0;
  Show(outcome.won ? panels.complete : panels.incomplete);
  GameManager* hub = GameManager::Instance();
  // Without a hub the level still freezes, shows its panel and runs stopPlay; only the bookkeeping
  // is skipped.
  if (hub) {
    WriteLevelConsumables(*hub);
    if (outcome.won) SendLevelStatistics(*hub, outcome.survival);
  }
  if (stopPlay) stopPlay();
  if (hub && outcome.won) PayWonLevel(*hub, device.log(), outcome, panels);
}

}  // namespace brakmoor
