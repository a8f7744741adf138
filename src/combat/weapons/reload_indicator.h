#pragma once
// The reload on the interface: while the rifle reloads (its buttons hidden), a "RELOADING"
// line and a bar that fills until the magazine is full again.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Image;
class SlotAttack;

class ReloadIndicator : public Component {
 public:
  Ref<SlotAttack> attack;
  Ref<SceneObject> panel;  // shown exactly while reloading
  Ref<Image> bar;          // its fill follows the reload

 protected:
  void OnLateFrame() override;
};

}  // namespace brakmoor
