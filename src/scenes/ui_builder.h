#pragma once
// Small helpers for scene builders that lay out user interfaces: a canvas, panels, labels,
// images and buttons, each with its rectangle so a renderer can draw it.

#include <string>

#include "platform/math.h"

namespace brakmoor {

class Button;
class SceneObject;
class Image;
class Label;
class World;

namespace ui {

// A rectangle given by anchors (0..1 of the parent), size and position from the anchors.
struct Place {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 size{100, 100};
  Vector2 position;

  static Place Fill() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}}; }
  static Place At(Vector2 position, Vector2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, size, position}; }
};

SceneObject& Canvas(World& w, const std::string& name, int sortingOrder = 0);
// An object with a rectangle and a background image.
SceneObject& Panel(SceneObject& parent, const std::string& name, Place place, Color color = {0, 0, 0, 0.6f});
Label& Text(SceneObject& parent, const std::string& name, const std::string& text, Place place, float fontSize = 28);
Image& Picture(SceneObject& parent, const std::string& name, const std::string& sprite, Place place,
               Color color = Color::white());
// A button with a background image and a child label "Text".
Button& ButtonWith(SceneObject& parent, const std::string& name, const std::string& label, Place place);

}  // namespace ui
}  // namespace brakmoor
