#pragma once
// Small helpers the menu's source files share.

#include <cstdint>
#include <vector>

#include "menu/dynamic_content.h"
#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"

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

namespace brakmoor::menu {

// A selection list inside a panel (mission tabs, settings tabs, statistics pages): entry
// `selected` gets its image's centre fill, its label (the image's child "Text") in `down` and
// its panel shown; every other entry the fill off, `up` and its panel hidden. A position
// outside the list leaves every entry off.
template <class Entry>
void Select(std::vector<Entry>& entries, std::int32_t selected, const Color& down, const Color& up) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool on = static_cast<std::int32_t>(i) == selected;
    Entry& e = entries[i];
    if (e.image) {
      e.image->fillCenter = on;
      Paint(LabelAt(e.image->gameObject(), "Text"), on ? down : up);
    }
    Show(e.panel, on);
  }
}

}  // namespace brakmoor::menu

namespace brakmoor::menu {

// Puts a row just made under a list's content object below the rows before it, at the
// content's row height and spacing, stretched across the list.
inline void PlaceInList(GameObject& row, GameObject& content) {
  UiRect* rect = row.GetComponent<UiRect>();
  const DynamicContent* list = content.GetComponent<DynamicContent>();
  if (!rect || !list) return;
  const auto index = static_cast<float>(content.transform().childCount() - 1);
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  rect->sizeDelta = {-list->objSpace * 2, list->objHieght};
  rect->anchoredPosition = {0, -(list->padding / 2 + index * (list->objHieght + list->objSpace))};
}

}  // namespace brakmoor::menu
