#pragma once
// The results scene: the member's character and its match figures for 20 seconds (or until
// the exit button), then back to the main menu.

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class FixedTouchField;
class SceneObject;
class Label;
class Slider;

class PlayerGameplayInfoManager : public Component {
 public:
  std::vector<std::string> playerTemplates;  // by character index
  Ref<SceneObject> PlayerPosition, LoadingScreen;
  Ref<Slider> slider;
  Ref<Label> Name, Kill, Damage, Headshot, Rank, Rank1, Reward, CountDownText;
  Ref<SceneObject> winnerText;
  static constexpr float kShownSeconds = 20;  // before the menu comes back by itself
  float CountDownSec = kShownSeconds;
  bool assigned = false;

  void OnExitToLobbyButton();
  const CallTable* calls() const override;

 protected:
  void OnStart() override;
  void OnFrame() override;
};

// Turns the shown character with the horizontal drag of the scene's look field.
class GamePlayInfoPlayerRotation : public Component {
 public:
  Ref<FixedTouchField> touchField;

 protected:
  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace brakmoor
