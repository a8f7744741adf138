#pragma once
// Small helpers the menu's source files share.

#include <cstdint>
#include <string>
#include <vector>

#include "menu/dynamic_content.h"
#include "platform/scene_object.h"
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
  if constexpr (std::is_same_v<T, SceneObject>)
    ref->SetActive(shown);
  else
    ref->sceneObject().SetActive(shown);
}

// The label at a child path of an object, or null.
inline Label* LabelAt(SceneObject& object, std::string_view path) {
  Transform* t = object.transform().Find(path);
  return t ? t->sceneObject().FindComponent<Label>() : nullptr;
}
inline Image* ImageAt(SceneObject& object, std::string_view path) {
  Transform* t = object.transform().Find(path);
  return t ? t->sceneObject().FindComponent<Image>() : nullptr;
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
      Paint(LabelAt(e.image->sceneObject(), "Text"), on ? down : up);
    }
    Show(e.panel, on);
  }
}

}  // namespace brakmoor::menu

namespace brakmoor::menu {

// The name a list shows for a player: the display name, or the backend identifier of a
// player who has none yet.
inline std::string ShownName(const std::string& displayName, const std::string& playerId) {
  return displayName.empty() ? playerId : displayName;
}

// The top bar's name for a player who has chosen none yet: "Guest" and the end of the
// backend identifier (enough to tell two guests apart at a glance, short enough for the bar).
inline std::string GuestName(const std::string& playerId) {
  return playerId.empty() ? std::string() : "Guest " + playerId.substr(playerId.size() > 6 ? playerId.size() - 6 : 0);
}

// Puts a row just made under a list's content object below the rows before it, at the
// content's row height and spacing, stretched across the list.
inline void PlaceInList(SceneObject& row, SceneObject& content) {
  if (const DynamicContent* list = content.FindComponent<DynamicContent>())
    list->PlaceRow(row, content.transform().childCount() - 1);
}

}  // namespace brakmoor::menu
