/*
 * Recomputes the height every frame, so rows added or removed at any time are picked up.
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
  // With padding 20, height 100 and space 10, three rows give 20 + 300 + 30 = 350.
  rectTransform->sizeOverAnchors = {0, padding + rows * objHieght + rows * objSpace};
}

}  // namespace brakmoor
