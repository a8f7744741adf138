#include "menu/chosen_tab_look.h"

#include "menu/player_inventory_ui.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void ChosenTabLook::OnLateFrame() {
  if (!menu) return;
  for (Tab& t : tabs) {
    if (!t.image) continue;
    const bool open = t.panel && t.panel->activeInScene();
    // The release of a press colours a tab up, so an open tab is coloured again whenever it
    // does not look chosen.
    if (open && !(t.image->color == menu->tabDown)) menu->TabDown(*t.image);
    if (!open && t.chosen) menu->TabUp(*t.image);
    t.chosen = open;
  }
}

}  // namespace brakmoor
