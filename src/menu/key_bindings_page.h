#pragma once
// The keys page of the settings panel: a row per key action with its keys; a tap on a row's
// keys listens for the next key or mouse button, which becomes the action's key unless another
// action has it (then the page says which, and nothing changes). Escape stops listening.
// The keys are kept where the window's controls read them (menu/key_bindings.h).

#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Label;

class KeyBindingsPage : public Component {
 public:
  // One label per action of GameKeyActions(), in its order (null for the actions not shown).
  std::vector<Ref<Label>> keyLabels;
  Ref<Label> message;

  void Listen(std::int32_t action);
  void ResetKeys();
  // The action listened for, or -1.
  int listening() const { return listening_; }

  const CallTable* calls() const override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  void ShowKeys();
  void Say(const std::string& text);
  int listening_ = -1;
};

}  // namespace brakmoor
