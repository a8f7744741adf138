#pragma once
// Sizes the content object of a scrolling list to its rows: padding plus, per child,
// the row height and the space between rows.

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

 protected:
  void OnStart() override;
  void OnFrame() override;
};

}  // namespace brakmoor
