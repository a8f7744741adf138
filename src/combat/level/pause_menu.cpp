/*
 * Decides on each frame whether game time runs, and drives the pause panel and the way back to the
 * main menu. The buttons do not touch the time scale themselves: they set stopeed, and OnFrame
 * applies it together with the network state. Once either manager has settled its level, OnFrame
 * steps aside.
 */
#include "combat/level/pause_menu.h"

#include <algorithm>

#include "combat/level/manager.h"
#include "combat/level/survival_manager.h"
#include "platform/application.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/scene_loader.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"

namespace brakmoor {

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}
// The Campaign alive counter, when this is a Campaign level.
void ShowAliveCounter(bool on) {
  if (Manager* m = Manager::Instance(); m && m->EnemiesCounting) m->EnemiesCounting->sceneObject().SetActive(on);
}
}  // namespace

const CallTable* PauseMenu::calls() const {
  static const CallTable table({CallTable::Entry("Pause", &PauseMenu::Pause),
                                CallTable::Entry("QuiteMenu", &PauseMenu::QuiteMenu),
                                CallTable::Entry("MainMenu", &PauseMenu::MainMenu)});
  return &table;
}

void PauseMenu::OnFrame() {
  // A settled level keeps its time stopped behind the result panel, wherever this panel sits.
  if (Manager* m = Manager::Instance(); m && (m->assigned || m->assigned2)) return;
  if (SurvivalManager* m = SurvivalManager::Instance(); m && (m->assigned || m->assigned2)) return;
  Device& d = device();
  if (d.app().reachability() != Reachability::NotReachable) {
    Show(InternetConnectionDisplay, false);
    // The pause flag outlives a lost connection: a player who paused before going offline returns
    // to a game that is still paused.
    d.time().timeScale = stopeed ? 0.0f : 1.0f;
  } else {
    d.time().timeScale = 0;
    Show(InternetConnectionDisplay, true);
  }
}

void PauseMenu::Pause() {
  ShowAliveCounter(false);
  stopeed = true;
  Show(menuScreen, true);
}

void PauseMenu::QuiteMenu() {
  ShowAliveCounter(true);
  stopeed = false;
  Show(menuScreen, false);
}

void PauseMenu::MainMenu() {
  if (SurvivalManager* m = SurvivalManager::Instance(); m && m->countDown) m->countDown->sceneObject().SetActive(false);
  // Keeps OnFrame from letting the level run on behind the loading screen while the menu loads.
  stopeed = true;
  Show(LoadScreen, true);
  StartSequence(LoadMainMenu(*this, slider));
}

// The slider handle is taken by value so that the coroutine keeps its own copy across frames.
Sequence LoadMainMenu(Component& owner, Ref<Slider> slider) {
  auto load = owner.device().scenes().LoadInBackground(1);
  // A null load ends the sequence at once, with the slider untouched.
  while (load && !load->isDone) {
    // Progress is scaled so that 0.9 fills the slider: 0.45 shows as 0.5, and anything above 0.9
    // is held at 1.
    if (slider) slider->SetValue(std::clamp(load->progress / 0.9f, 0.0f, 1.0f));
    co_await NextFrame();
  }
}

}  // namespace brakmoor
