#pragma once
// A dropdown shows its chosen option; a tap opens the list of its options below it (above it
// where the screen ends), drawn over everything else. A tap on an option chooses it and closes
// the list; a tap beside the list, on the dropdown again, or hiding the dropdown closes it
// unchanged.
//
// The open list is made of ordinary widgets: a canvas "OptionList" under the dropdown, sorted
// over the dropdown's own, whose clear cover catches the taps beside the list, and in it the
// panel "Options" with one button "Option<i>" (its label "Text") a row.

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/action_list.h"
#include "platform/ui/pointer.h"

namespace brakmoor {

class SceneObject;

class Dropdown : public Component, public PointerHandler {
 public:
  bool acceptsInput = true;
  std::vector<std::string> options;
  ActionList<int> changeActions;

  int value() const { return value_; }
  // The chosen option's text (empty when there are no options).
  std::string captionText() const;
  // Chooses an option as the player would from the opened list; an index outside the
  // options is refused (false).
  bool Choose(int index);
  void SetValueQuietly(int index) { value_ = index; }

  bool isOpen() const { return static_cast<bool>(list_); }
  void Open();
  void Close();

  void PointerClicked(const PointerEvent&) override;

  static constexpr int kListSortingOffset = 1000;  // the open list's canvas over the dropdown's

 protected:
  void OnDisabled() override { Close(); }

 private:
  int value_ = 0;
  Ref<SceneObject> list_;
};

}  // namespace brakmoor
