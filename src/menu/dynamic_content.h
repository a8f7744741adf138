#pragma once
// Sizes the content object of a scrolling list to its rows: padding plus, per child,
// the row height and the space between rows. After the frame's hooks it also lays the rows
// out, one below the other in child order, so rows that other code adds, moves between lists
// or removes never sit on top of each other.

#include <cstddef>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class UiRect;

class DynamicContent : public Component {
 public:
  Ref<UiRect> rectTransform;  // its own rectangle, looked up before the first frame
  float objHieght = 0;
  float objSpace = 0;
  float padding = 0;

  // Puts child `index` of the content in its place: below the rows before it, at the row
  // height and spacing, stretched across the list.
  void PlaceRow(SceneObject& row, std::size_t index) const;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;
};

}  // namespace brakmoor
