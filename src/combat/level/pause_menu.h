#pragma once
// The pause panel of the single-player levels and the freeze while the device has no network:
// every frame it holds the time scale at 0 while paused or offline, and at 1 otherwise.

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/sequence.h"

namespace brakmoor {

class SceneObject;
class Slider;

class PauseMenu : public Component {
 public:
  Ref<SceneObject> menuScreen;
  Ref<SceneObject> LoadScreen;
  Ref<SceneObject> InternetConnectionDisplay;
  Ref<Slider> slider;
  bool stopeed = false;  // paused by the player

  void Pause();
  void QuiteMenu();
  void MainMenu();

  const CallTable* calls() const override;

 protected:
  void OnFrame() override;
};

// Loads the main menu scene (build index 1) in the background, showing the progress on `slider`.
Sequence LoadMainMenu(Component& owner, Ref<Slider> slider);

}  // namespace brakmoor
