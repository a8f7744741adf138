#pragma once
// What the lobby and the match scene managers share: one live instance per device (a later
// one removes its object), the room service's reports while enabled, and leaving the room.
// Once asked to leave (a button, a lost connection, the end of the member's match) the
// manager waits until the service confirms the room is left, then shows its loading cover
// and loads the main menu, or another scene by name, with the load's progress on its slider.

#include <string>
#include <utility>

#include "platform/clients/room_client.h"
#include "platform/component.h"
#include "platform/device.h"
#include "platform/handle.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace brakmoor {

class SceneObject;
class Slider;

// The end of leaving a lobby or match scene: waits until the device is out of its room, then
// shows the loading cover and loads the main menu (or `scene`, by name) with its progress on
// `slider`.
Sequence LeaveRoomForMenu(Component& owner, Ref<SceneObject> loadingScreen, Ref<Slider> slider,
                          std::string scene = {});

template <class Self>
class RoomSceneManager : public Component, public RoomListener {
 public:
  static Self* Instance() { return Device::Current().instances().template Get<Self>(); }

  Ref<SceneObject> LoadingScreen;
  Ref<Slider> slider;

  void OnDisconnected(DisconnectReason) override { static_cast<Self&>(*this).LeaveRoom(); }

 protected:
  void OnEnabled() override {
    if (!device().instances().Claim(static_cast<Self*>(this))) {
      world().Destroy(sceneObject());
      return;
    }
    if (RoomClient* client = device().template FindSubsystem<RoomClient>()) client->Subscribe(*this, *this);
  }
  void OnDisabled() override {
    if (RoomClient* client = device().template FindSubsystem<RoomClient>()) client->Unsubscribe(*this);
  }

  bool leaving() const { return leaving_; }
  // Leaves the room for the menu (or `scene`) once; a later request changes nothing.
  void Leave(std::string scene = {}) {
    if (leaving_) return;
    leaving_ = true;
    // A lost connection has left the room already.
    if (RoomClient* client = device().template FindSubsystem<RoomClient>(); client && client->InRoom())
      client->LeaveRoom();
    StartSequence(LeaveRoomForMenu(*this, LoadingScreen, slider, std::move(scene)));
  }

 private:
  bool leaving_ = false;
};

}  // namespace brakmoor
