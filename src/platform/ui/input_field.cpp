/*
 * Edits a field's text letter by letter or as a whole. Append, EraseLast and Type refuse when
 * acceptsInput is off and run the change actions only for a real change.
 */
#include "platform/ui/input_field.h"

#include "platform/device.h"
#include "platform/ui/text_entry.h"

namespace brakmoor {
namespace {

// Cut to `limit` UTF-8 letters (0: no limit).
std::string Limited(std::string t, int limit) {
  if (limit > 0) {
    int chars = 0;
    std::size_t i = 0;
    for (; i < t.size(); ++i) {
      // Counts lead bytes and stops at the first past the limit, so no letter is split: "aé€" with
      // limit 2 stops at byte 3.
      if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && ++chars > limit) break;
    }
    t.resize(i);
  }
  return t;
}

}  // namespace

void InputField::PointerClicked(const PointerEvent&) {
  if (acceptsInput) device().Subsystem<TextEntry>().Focus(*this);
}

void InputField::Append(std::string_view letters) {
  if (!acceptsInput) return;
  const std::string t = Limited(text_ + std::string(letters), characterLimit);
  if (t == text_) return;
  text_ = t;
  changeActions.Run(text_);
}

void InputField::EraseLast() {
  if (!acceptsInput || text_.empty()) return;
  // Backs up to the last letter's lead byte, so a three-byte letter goes in one erase.
  std::size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  text_.resize(i);
  changeActions.Run(text_);
}

bool InputField::Type(const std::string& text) {
  if (!acceptsInput) return false;
  const std::string t = Limited(text, characterLimit);
  if (t != text_) {
    text_ = t;
    changeActions.Run(text_);
  }
  endEditActions.Run(text_);
  return true;
}

}  // namespace brakmoor
