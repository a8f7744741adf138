/*
 * Shows the reload panel and fills its bar from the attack's progress, once per late frame.
 */
#include "combat/weapons/reload_indicator.h"

#include "combat/weapons/slot_attack.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void ReloadIndicator::OnLateFrame() {
  SlotAttack* a = attack.get();
  // Negative means no reload; 0 already counts as one, with an empty bar.
  const float progress = a && a->enabled() ? a->ReloadProgress() : -1;
  const bool on = progress >= 0;
  if (SceneObject* p = panel.get(); p && p->activeFlag() != on) p->SetActive(on);
  if (Image* b = bar.get(); b && on) b->fillAmount = progress;
}

}  // namespace brakmoor
