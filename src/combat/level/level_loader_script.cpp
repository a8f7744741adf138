/*
 * Writes a level's title, mission texts and rewards into the briefing labels, and keeps one
 * instance of itself reachable through the device's registry. LoadLevelData is also exposed by
 * name through the call table.
 */
#include "combat/level/level_loader_script.h"

#include "combat/level/level_table.h"
#include "platform/device.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

LevelLoaderScript* LevelLoaderScript::Instance() { return Device::Current().instances().Get<LevelLoaderScript>(); }

const CallTable* LevelLoaderScript::calls() const {
  static const CallTable table({CallTable::Entry("LoadLevelData", &LevelLoaderScript::LoadLevelData)});
  return &table;
}

void LevelLoaderScript::MakeInstance() {
  // When the claim is refused, this component removes itself and leaves the registered one in
  // place.
  if (!device().instances().Claim(this)) world().Destroy(*this);
}

void LevelLoaderScript::LoadLevelData(const std::string& level) {
  const auto id = ParseLevelName(level);
  if (!id) return;
  // Only the title and the first mission vary by level; the other texts and the rewards are
  // constants.
  const LevelBriefing b = BriefingOf(*id);
  auto set = [](const Ref<Label>& l, const std::string& text) {
    if (l) l->text = text;
  };
  set(LevelText, b.title);
  set(Mission1Text, b.mission1);
  set(Mission2Text, LevelBriefing::kMission2);
  set(Mission3Text, LevelBriefing::kMission3);
  set(Mission1Reward, LevelBriefing::kReward);
  set(Mission2Reward, LevelBriefing::kReward);
  set(Mission3Reward, LevelBriefing::kReward);
}

}  // namespace brakmoor
