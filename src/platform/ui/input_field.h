#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/ui/pointer.h"
#include "platform/ui/action_list.h"

namespace brakmoor {

class InputField : public Component, public PointerHandler {
 public:
  bool acceptsInput = true;
  int characterLimit = 0;  // 0: no limit
  ActionList<const std::string&> changeActions;
  ActionList<const std::string&> endEditActions;

  const std::string& text() const { return text_; }
  // As typed by the player: cut to the character limit (in UTF-8 characters), then the
  // change and end-of-edit actions run.
  bool Type(const std::string& text);
  void SetTextQuietly(std::string text) { text_ = std::move(text); }
  // Letter by letter, as a keyboard types into the field (see TextEntry): appends within the
  // character limit, or removes the last letter; the change actions run when the text changes.
  void Append(std::string_view letters);
  void EraseLast();

  // A tap puts the keyboard's letters into this field.
  void PointerClicked(const PointerEvent&) override;

 private:
  std::string text_;
};

}  // namespace brakmoor
