#include "platform/ui/input_field.h"

namespace brakmoor {

bool InputField::Type(const std::string& text) {
  if (!interactable) return false;
  std::string t = text;
  if (characterLimit > 0) {
    int chars = 0;
    std::size_t i = 0;
    for (; i < t.size(); ++i) {
      if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && ++chars > characterLimit) break;
    }
    t.resize(i);
  }
  if (t != text_) {
    text_ = t;
    onValueChanged.Invoke(text_);
  }
  onEndEdit.Invoke(text_);
  return true;
}

}  // namespace brakmoor
