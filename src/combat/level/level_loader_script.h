#pragma once
// Fills the level briefing of the main menu for the level being launched.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Label;

class LevelLoaderScript : public Component {
 public:
  static LevelLoaderScript* Instance();

  Ref<Label> LevelText;
  Ref<Label> Mission1Text, Mission1Reward, Mission2Text, Mission2Reward, Mission3Text, Mission3Reward;

  // A name outside the 72 levels leaves the labels as they are.
  void LoadLevelData(const std::string& level);
  void MakeInstance();

  const CallTable* calls() const override;

 protected:
  void OnCreate() override { MakeInstance(); }
};

}  // namespace brakmoor
