/*
 * Drives the minimap from the avatar owned on this device and sets the markers on all others.
 * OnStart takes the cameras from the room manager, settles ownership once in owned_ and wires the
 * open and close buttons, which lead to ShowFullMap. OnLateFrame then moves the minimap camera
 * over the avatar.
 */
#include "multiplayer/match/mini_map_controller.h"

#include "multiplayer/match/room_members.h"
#include "multiplayer/player_room_manager.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

void Show(SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

const CallTable* MiniMapController::calls() const {
  using M = MiniMapController;
  static const CallTable table({
      CallTable::Entry("MaxMapActive", &M::MaxMapActive),
      CallTable::Entry("MaxMapDeactive", &M::MaxMapDeactive),
  });
  return &table;
}

void MiniMapController::OnStart() {
  if (PlayerRoomManager* manager = PlayerRoomManager::Instance()) {
    MiniMapCamera = manager->MiniMapCamera;
    MaxMapCamera = manager->MaxMapCamera;
  }
  if (MaxMapCamera) MaxMapCamera->sceneObject().SetActive(false);
  owned_ = OwnedHere(sceneObject());
  if (owned_) {
    Ref<MiniMapController> self(*this);
    if (MiniMapObject)
      if (auto* open = MiniMapObject->FindComponent<Button>()) open->clickActions.Add([self] {
          if (self) self->MaxMapActive();
        });
    if (MaxMapObject)
      if (Transform* close = MaxMapObject->transform().Find("close"))
        if (auto* b = close->sceneObject().FindComponent<Button>()) b->clickActions.Add([self] {
            if (self) self->MaxMapDeactive();
          });
  }
  Show(KnobMine.get(), !owned_);
  Show(ArrowMine.get(), owned_);
  Show(Canvas.get(), owned_);
}

void MiniMapController::OnLateFrame() {
  if (!owned_ || !MiniMapCamera) return;
  const float yaw = transform().eulerAngles().y;
  Transform& camera = MiniMapCamera->transform();
  const Vector3 at = transform().position();
  // The camera keeps its own height, so the avatar's height does not change it.
  camera.SetPosition({at.x, camera.position().y, at.z});
  if (MiniMapArrow) MiniMapArrow->transform().SetLocalEulerAngles({0, 0, -yaw});
  const GameManager* hub = GameManager::Instance();
  // A pitch of 90 looks straight down, and the yaw turns the map with the avatar. North-up leaves
  // the rotation untouched; without a GameManager the map turns.
  if (!hub || !hub->MiniMapNorthUp) camera.SetRotation(Quaternion::Euler(90, yaw, 0));
}

// The small map with the game controls and the full map exclude each other, so one flag switches
// both sets and their cameras.
void MiniMapController::ShowFullMap(bool on) {
  Show(GamePlayUI.get(), !on);
  Show(MiniMapObject.get(), !on);
  Show(MaxMapObject.get(), on);
  if (MaxMapCamera) MaxMapCamera->sceneObject().SetActive(on);
  if (MiniMapCamera) MiniMapCamera->sceneObject().SetActive(!on);
}

void MiniMapController::MaxMapActive() { ShowFullMap(true); }
void MiniMapController::MaxMapDeactive() { ShowFullMap(false); }

}  // namespace brakmoor
