#pragma once
// Several phones at the main menu in one process, on the embedded room service: the fixture
// of the multiplayer tests (matchmaking, teams, lobby and match).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "multiplayer/room_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "services/backend/embedded_client.h"
#include "services/rooms/embedded_room_client.h"
#include "state/game_manager.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor::test {

// One phone at the main menu.
struct Phone {
  std::unique_ptr<TestDevice> t = std::make_unique<TestDevice>(GameCatalog(), 1.0f / 60, 3);
  std::optional<EmbeddedServices> services;

  World& world() { return t->world(); }
  RoomClient& client() {
    if (services->rooms) return *services->rooms;
    return *services->networkRooms;
  }
  RoomController& Rooms() { return *world().FindFirstInWorld<RoomController>(); }
  std::string Scene() { return t->device->scenes().activeSceneName(); }
  SceneObject& Object(const std::string& path) {
    SceneObject* o = world().FindAny(path);
    if (const auto slash = path.find('/'); !o && slash != std::string::npos)
      if (SceneObject* first = world().FindAny(path.substr(0, slash)))
        if (Transform* rest = first->transform().Find(path.substr(slash + 1))) o = &rest->sceneObject();
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  bool Active(const std::string& path) { return Object(path).activeInScene(); }
  std::string Text(const std::string& path) {
    Label* l = Object(path).FindComponent<Label>();
    return l ? l->text : "<none>";
  }
  // The tap lands in the next frame.
  void Tap(SceneObject& object) {
    DeviceScope scope(*t->device);
    std::string why;
    EXPECT_TRUE(t->device->Subsystem<Input>().Tap(object, &why)) << object.name() << ": " << why;
  }
  void Tap(const std::string& path) { Tap(Object(path)); }
  void Type(const std::string& path, const std::string& text) {
    DeviceScope scope(*t->device);
    Object(path).FindComponent<InputField>()->Type(text);
  }
  bool Ready() {
    DeviceScope scope(*t->device);
    GameManager* hub = GameManager::Instance();
    return Scene() == "MainMenu" && !t->device->scenes().loading() && hub && !hub->GettingData && client().IsReady();
  }
  bool Logged(const std::string& line) { return t->log().Contains(line); }
};

// How a phone starts: whether to wait until its menu is ready, and what to do before it boots.
struct PhoneStart {
  bool untilReady = true;
  std::function<void(Phone&)> beforeBoot;
};

class MenuPhones : public ::testing::Test {
 protected:
  std::vector<std::unique_ptr<Phone>> phones;

  ~MenuPhones() override {
    while (!phones.empty()) phones.pop_back();  // scopes end in the order they began
  }

  // Set: the phones share the backend (and so the chat service) of this folder.
  std::optional<TempDir> sharedServices;
  // The fixed step of the phones added from now on.
  float frameStep = 1.0f / 60;

  // A phone at the menu; with a `displayName`, its guest account has that name before it
  // signs in (on the shared backend). `wire`, when given, wires its services instead.
  Phone& AddPhone(const std::string& displayName = "",
                  const std::function<std::optional<EmbeddedServices>(TestDevice&, std::string*)>& wire = {},
                  const PhoneStart& start = {}) {
    auto p = std::make_unique<Phone>();
    if (frameStep != 1.0f / 60) p->t = std::make_unique<TestDevice>(GameCatalog(), frameStep, 3);
    std::string error;
    p->services = wire ? wire(*p->t, &error)
                       : WireTestServices(*p->t, &error, sharedServices ? sharedServices->path() : std::filesystem::path());
    EXPECT_TRUE(p->services) << error;
    if (p->services && !displayName.empty()) {
      backend::Backend& core = p->services->backend->core();
      auto login = core.SignInByCustomIdentifier(p->t->device->app().deviceUniqueIdentifier(), true);
      EXPECT_TRUE(login.ok() && core.UpdateDisplayName(login.value().sessionTicket, displayName).ok()) << displayName;
    }
    p->t->device->prefs().WriteInt("MultiplayerNotification", 1);
    if (start.beforeBoot) start.beforeBoot(*p);
    p->t->device->Boot();
    Phone& ref = *p;
    phones.push_back(std::move(p));
    if (!start.untilReady) return ref;
    EXPECT_TRUE(Until([&] { return ref.Ready(); }, 600));
    Frames(2);
    return ref;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& p : phones) p->t->device->RunFrame();
      if (frameWait) frameWait();
    }
  }
  // Between frames, when the services answer from another thread (a server's).
  std::function<void()> frameWait;
  bool Until(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // Frames until `done`, for at most `seconds` of the wall clock (waits on a network).
  bool UntilSeconds(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frames(1);
    }
    return true;
  }
  void OpenMultiplayer(Phone& p) {
    p.Tap("MultiplayerButton");
    Frames(2);
  }
  // Creates the custom room `name` with the dropdown's option `limitOption` ("5" is 0).
  void CreateCustomRoom(Phone& p, const std::string& name, int limitOption = 0, int mode = 0) {
    OpenMultiplayer(p);
    p.Tap("CreateRoomButton");
    Frames(2);
    ASSERT_TRUE(p.Active("CreateCustomRoomPanel"));
    p.Type("CustomRoomName", name);
    p.Object("CustomRoomMaxPlayer").FindComponent<Dropdown>()->Choose(limitOption);
    const char* modes[] = {"SOLOButton", "DUOButton", "SQUADButton"};
    p.Tap(modes[mode]);
    Frames(1);
    p.Tap("CreateButton");
    ASSERT_TRUE(Until([&] { return p.client().InRoom() && p.Active("InsideRoomPanel"); }));
  }
  // Opens the custom room list and taps the row of `name`.
  void JoinFromList(Phone& p, const std::string& name) {
    OpenMultiplayer(p);
    p.Tap("CustomRoomsButton");
    ASSERT_TRUE(Until([&] { return Row(p, name) != nullptr; }));
    p.Tap(*Row(p, name));
    Frames(1);
  }
  static SceneObject* Row(Phone& p, const std::string& room) {
    auto it = p.Rooms().roomListEntries.find(room);
    return it == p.Rooms().roomListEntries.end() ? nullptr : it->second.get();
  }
  static std::size_t Members(Phone& p) { return p.client().InRoom() ? p.client().ThisRoom()->members.size() : 0; }
};

}  // namespace brakmoor::test
