#include "menu/dynamic_content.h"

#include "platform/game_object.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

void DynamicContent::OnStart() {
  rectTransform = Ref<UiRect>(gameObject().GetComponent<UiRect>());
  if (rectTransform) rectTransform->anchoredPosition = {0, 0};
}

void DynamicContent::OnFrame() {
  if (!rectTransform) return;
  const auto rows = static_cast<float>(transform().childCount());
  rectTransform->sizeDelta = {0, padding + rows * objHieght + rows * objSpace};
}

}  // namespace brakmoor
