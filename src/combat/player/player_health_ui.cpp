#include "combat/player/player_health_ui.h"

#include <algorithm>

#include "platform/scene_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void PlayerHealthUI::OnCreate() { image = sceneObject().FindComponent<Image>(); }

void PlayerHealthUI::DisplayDamage(float health) {
  // Called by the player's health, which may start before this bar was created.
  if (!image) image = sceneObject().FindComponent<Image>();
  if (image) image->fillAmount = std::clamp(health / 100, 0.0f, 1.0f);
}

}  // namespace brakmoor
