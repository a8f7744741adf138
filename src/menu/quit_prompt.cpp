/*
 * Shows and hides the quit question and ends the application on request, with the three operations
 * reachable by name through the call table; without a popup, asking and cancelling do nothing.
 */
#include "menu/quit_prompt.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene_object.h"

namespace brakmoor {

const CallTable* QuitPrompt::calls() const {
  using Q = QuitPrompt;
  static const CallTable table(std::vector<CallEntry>{
      CallTable::Entry("Ask", &Q::Ask),
      CallTable::Entry("Quit", &Q::Quit),
      CallTable::Entry("Cancel", &Q::Cancel),
  });
  return &table;
}

void QuitPrompt::Ask() {
  if (popup) popup->SetActive(true);
}

void QuitPrompt::Quit() {
  device().log().Info("Quit from the menu");
  device().app().Quit();
}

void QuitPrompt::Cancel() {
  if (popup) popup->SetActive(false);
}

}  // namespace brakmoor
