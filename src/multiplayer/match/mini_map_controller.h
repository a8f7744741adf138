#pragma once
// The match minimap of the local member's avatar: the minimap camera follows it (turning with
// it unless the map is kept north-up), an arrow shows its facing, and a tap opens the full
// map; the other members' avatars show a marker instead.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Camera;
class SceneObject;

class MiniMapController : public Component {
 public:
  Ref<Camera> MiniMapCamera, MaxMapCamera;
  Ref<SceneObject> MiniMapArrow, MiniMapCanvas, MaxMapCanvas, MiniMapObject, MaxMapObject, KnobMine, ArrowMine, Canvas,
      GamePlayUI;

  void MaxMapActive();
  void MaxMapDeactive();
  const CallTable* calls() const override;

 protected:
  void OnStart() override;
  void OnLateFrame() override;

 private:
  void ShowFullMap(bool on);
  bool owned_ = false;
};

}  // namespace brakmoor
