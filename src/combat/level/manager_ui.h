#pragma once
// The main menu button of the result panels: time runs again and the main menu loads.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;
class Slider;

class ManagerUI : public Component {
 public:
  Ref<SceneObject> LoadScreen;
  Ref<Slider> slider;

  void MainMenu();

  const CallTable* calls() const override;
};

}  // namespace brakmoor
