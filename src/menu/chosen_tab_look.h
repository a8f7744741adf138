#pragma once
// The menu's column of tabs shows which one is open: after every frame the tab whose panel is
// shown wears the pressed look (`TabDown`), and a tab whose panel has just closed the resting
// one (`TabUp`). A tab held down keeps its pressed look meanwhile.

#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Image;
class PlayerInventoryUI;
class SceneObject;

class ChosenTabLook : public Component {
 public:
  struct Tab {
    Ref<Image> image;
    Ref<SceneObject> panel;
    bool chosen = false;
  };
  Ref<PlayerInventoryUI> menu;
  std::vector<Tab> tabs;

 protected:
  void OnLateFrame() override;
};

}  // namespace brakmoor
