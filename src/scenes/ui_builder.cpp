#include "scenes/ui_builder.h"

#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"

namespace brakmoor::ui {
namespace {

GameObject& Placed(GameObject& parent, const std::string& name, Place place) {
  GameObject& o = parent.world().CreateObject(name, &parent);
  auto& r = o.AddComponent<UiRect>();
  r.anchorMin = place.anchorMin;
  r.anchorMax = place.anchorMax;
  r.sizeDelta = place.size;
  r.anchoredPosition = place.position;
  return o;
}

}  // namespace

GameObject& Canvas(World& w, const std::string& name, int sortingOrder) {
  GameObject& o = w.CreateObject(name);
  o.AddComponent<brakmoor::Canvas>().sortingOrder = sortingOrder;
  return o;
}

GameObject& Panel(GameObject& parent, const std::string& name, Place place, Color color) {
  GameObject& o = Placed(parent, name, place);
  o.AddComponent<Image>().color = color;
  return o;
}

Label& Text(GameObject& parent, const std::string& name, const std::string& text, Place place, float fontSize) {
  Label& l = Placed(parent, name, place).AddComponent<Label>();
  l.text = text;
  l.fontSize = fontSize;
  return l;
}

Image& Picture(GameObject& parent, const std::string& name, const std::string& sprite, Place place, Color color) {
  Image& i = Placed(parent, name, place).AddComponent<Image>();
  i.sprite = sprite;
  i.color = color;
  return i;
}

Button& ButtonWith(GameObject& parent, const std::string& name, const std::string& label, Place place) {
  GameObject& o = Placed(parent, name, place);
  o.AddComponent<Image>().color = {0.2f, 0.25f, 0.2f, 1};
  Text(o, "Text", label, Place::Fill());
  return o.AddComponent<Button>();
}

}  // namespace brakmoor::ui
