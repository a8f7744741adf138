#include "combat/player/mini_map_script.h"

#include "platform/scene_object.h"
#include "platform/world.h"

namespace brakmoor {

void MiniMapScript::OnLateFrame() {
  // A level camera placed by a scene builder finds the character its manager spawned.
  if (!player) player = world().FindTagged("Player");
  if (!player) return;
  Transform& t = transform();
  const Transform& pt = player->transform();
  const Vector3 p = pt.position();
  t.SetPosition({p.x, t.position().y, p.z});
  t.SetRotation(Quaternion::Euler({90, pt.eulerAngles().y, 0}));
}

}  // namespace brakmoor
