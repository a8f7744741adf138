/*
 * Takes the player from a result panel to the main menu: game time is restored, the loading screen
 * appears and LoadMainMenu runs as a sequence.
 */
#include "combat/level/manager_ui.h"

#include "combat/level/pause_menu.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace brakmoor {

const CallTable* ManagerUI::calls() const {
  static const CallTable table({CallTable::Entry("MainMenu", &ManagerUI::MainMenu)});
  return &table;
}

void ManagerUI::MainMenu() {
  device().time().timeScale = 1;
  if (LoadScreen) LoadScreen->SetActive(true);
  StartSequence(LoadMainMenu(*this, slider));
}

}  // namespace brakmoor
