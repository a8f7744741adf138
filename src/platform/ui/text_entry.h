#pragma once
// Where a keyboard's letters go: the input field the player last tapped. Typing appends to it,
// backspace removes its last letter, Enter (or a tap elsewhere) ends the edit, which runs the
// field's end-of-edit actions as a phone's keyboard closing does.

#include <string_view>

#include "platform/scene_object.h"
#include "platform/handle.h"
#include "platform/ui/input_field.h"

namespace brakmoor {

class Device;

class TextEntry {
 public:
  explicit TextEntry(Device&) {}

  void Focus(InputField& field) { focused_ = Ref<InputField>(field); }
  InputField* focused() const {
    InputField* f = focused_.get();
    return f && f->sceneObject().activeInScene() && f->acceptsInput ? f : nullptr;
  }
  void Type(std::string_view utf8) {
    if (InputField* f = focused()) f->Append(utf8);
  }
  void Backspace() {
    if (InputField* f = focused()) f->EraseLast();
  }
  void Submit() {
    InputField* f = focused();
    focused_.reset();
    if (f) f->Type(f->text());
  }

 private:
  Ref<InputField> focused_;
};

}  // namespace brakmoor
