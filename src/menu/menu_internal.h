#pragma once
// Small helpers the menu's source files share.

#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/ui/graphic.h"

namespace brakmoor {
class PlayerInventorySfx;
}

namespace brakmoor::menu {

template <class T>
void Show(const Ref<T>& ref, bool shown) {
  if (!ref) return;
  if constexpr (std::is_same_v<T, GameObject>)
    ref->SetActive(shown);
  else
    ref->gameObject().SetActive(shown);
}

// The label at a child path of an object, or null.
inline Label* LabelAt(GameObject& object, std::string_view path) {
  Transform* t = object.transform().Find(path);
  return t ? t->gameObject().GetComponent<Label>() : nullptr;
}
inline Image* ImageAt(GameObject& object, std::string_view path) {
  Transform* t = object.transform().Find(path);
  return t ? t->gameObject().GetComponent<Image>() : nullptr;
}
inline void Paint(Graphic* g, const Color& c) {
  if (g) g->color = c;
}
inline void Write(const Ref<Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace brakmoor::menu
