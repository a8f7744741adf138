#pragma once
// Leaving the game from the menu: the QUIT button asks first, and YES ends the run as
// closing the window does (the preferences and saves are written on the way out).

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;

class QuitPrompt : public Component {
 public:
  Ref<SceneObject> popup;  // the question, with its YES and NO buttons

  void Ask();
  void Quit();
  void Cancel();

  const CallTable* calls() const override;
};

}  // namespace brakmoor
