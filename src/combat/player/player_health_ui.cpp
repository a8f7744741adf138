#include "combat/player/player_health_ui.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void PlayerHealthUI::OnCreate() { image = gameObject().GetComponent<Image>(); }

void PlayerHealthUI::DisplayDamage(float health) {
  // Called by the player's health, which may start before this bar was created.
  if (!image) image = gameObject().GetComponent<Image>();
  if (image) image->fillAmount = std::clamp(health / 100, 0.0f, 1.0f);
}

}  // namespace brakmoor
