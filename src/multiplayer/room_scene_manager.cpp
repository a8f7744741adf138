/*
 * Waits on the room client, looked up again at each check so its disappearance also ends the wait,
 * then polls a background load.
 */
#include "multiplayer/room_scene_manager.h"

#include <algorithm>

#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/ui/slider.h"

namespace brakmoor {

Sequence LeaveRoomForMenu(Component& owner, Ref<SceneObject> loadingScreen, Ref<Slider> slider, std::string scene) {
  Device& device = owner.device();
  co_await WaitUntil([&device] {
    RoomClient* client = device.FindSubsystem<RoomClient>();
    return !client || !client->InRoom();
  });
  if (loadingScreen) loadingScreen->SetActive(true);
  if (slider) slider->sceneObject().SetActive(true);
  auto load = scene.empty() ? device.scenes().LoadInBackground(1) : device.scenes().LoadInBackground(scene);
  while (load && !load->isDone) {
    // Progress of 0.9 already fills the slider: 0.45 shows as 0.5, and the clamp holds higher
    // values at 1.
    if (slider) slider->SetValue(std::clamp(load->progress / 0.9f, 0.0f, 1.0f));
    co_await NextFrame();
  }
}

}  // namespace brakmoor
