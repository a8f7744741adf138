/*
 * Creates the interface objects that scene builders ask for. Placed makes a child with its
 * rectangle, the other helpers attach the visible component to it, and what they return is owned
 * by the world, so callers just hold references.
 */
#include "scenes/ui_builder.h"

#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"

namespace brakmoor::ui {
namespace {

// The child is made in the parent's own world, so no world needs passing along.
SceneObject& Placed(SceneObject& parent, const std::string& name, Place place) {
  SceneObject& o = parent.world().CreateObject(name, &parent);
  auto& r = o.Attach<UiRect>();
  r.anchorMin = place.anchorMin;
  r.anchorMax = place.anchorMax;
  r.sizeOverAnchors = place.size;
  r.anchorOffset = place.position;
  return o;
}

}  // namespace

SceneObject& Canvas(World& w, const std::string& name, int sortingOrder) {
  SceneObject& o = w.CreateObject(name);
  // The namespace is spelled out because this function's own name hides the component type.
  o.Attach<brakmoor::Canvas>().sortingOrder = sortingOrder;
  return o;
}

SceneObject& Panel(SceneObject& parent, const std::string& name, Place place, Color color) {
  SceneObject& o = Placed(parent, name, place);
  o.Attach<Image>().color = color;
  return o;
}

Label& Text(SceneObject& parent, const std::string& name, const std::string& text, Place place, float fontSize) {
  Label& l = Placed(parent, name, place).Attach<Label>();
  l.text = text;
  l.fontSize = fontSize;
  return l;
}

Image& Picture(SceneObject& parent, const std::string& name, const std::string& sprite, Place place, Color color) {
  Image& i = Placed(parent, name, place).Attach<Image>();
  i.sprite = sprite;
  i.color = color;
  return i;
}

Button& ButtonWith(SceneObject& parent, const std::string& name, const std::string& label, Place place) {
  SceneObject& o = Placed(parent, name, place);
  o.Attach<Image>().color = {0.2f, 0.25f, 0.2f, 1};
  // The caption fills the button, so it follows the button's size.
  Text(o, "Text", label, Place::Fill());
  return o.Attach<Button>();
}

}  // namespace brakmoor::ui
