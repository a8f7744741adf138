/*
 * Grows a list's content rectangle with its child count each frame, then pins the children from
 * the top down in the late hook, skipping those without a rectangle.
 */
#include "menu/dynamic_content.h"

#include "platform/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

void DynamicContent::OnStart() {
  rectTransform = Ref<UiRect>(sceneObject().FindComponent<UiRect>());
  if (rectTransform) rectTransform->anchorOffset = {0, 0};
}

void DynamicContent::OnFrame() {
  if (!rectTransform) return;
  const auto rows = static_cast<float>(transform().childCount());
  rectTransform->sizeOverAnchors = {0, padding + rows * objHieght + rows * objSpace};
}

void DynamicContent::OnLateFrame() {
  std::size_t index = 0;
  for (SceneObject* row : transform().children()) PlaceRow(*row, index++);
}

void DynamicContent::PlaceRow(SceneObject& row, std::size_t index) const {
  UiRect* rect = row.FindComponent<UiRect>();
  if (!rect) return;
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  rect->sizeOverAnchors = {-objSpace * 2, objHieght};
  // With padding 20, height 100 and space 10, row 0 sits at -10 and row 1 at -120; two rows make
  // the content 240 high.
  rect->anchorOffset = {0, -(padding / 2 + static_cast<float>(index) * (objHieght + objSpace))};
}

}  // namespace brakmoor
