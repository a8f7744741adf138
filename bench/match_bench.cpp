// A full match room on one machine: 20 devices on the embedded room service, every member
// walking its avatar about the match yard (straight, or looking about as it walks); one device's frame is timed (its own avatar and
// the 19 others it shows from their view streams), and what its room client sends and
// receives per second of play is reported (the view streams at 20 updates a second).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/player/fixed_touch_field.h"
#include "multiplayer/match/multi_player_movement.h"
#include "platform/clients/room_client.h"
#include "platform/device.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "services/embedded_services.h"
#include "services/rooms/embedded_room_client.h"
#include "state/game_manager.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Runs twenty game devices side by side on one thread and puts them into one match through their
// room clients. Start boots every device to its menu, lets device 0 create the room and load the
// scene, and waits after each stage until the clients or worlds show the expected state. The
// benchmark then steers all avatars, steps devices 1 to 19 untimed and device 0 on the clock, and
// turns the difference of two traffic snapshots into rates. Code that uses a per-device instance
// first opens a DeviceScope on that device.
constexpr int kMembers = 20;

struct Room {
  test::TempDir shared;
  std::vector<std::unique_ptr<test::TestDevice>> devices;
  // Runs parallel to devices: entry i is wired to device i.
  std::vector<std::optional<EmbeddedServices>> services;
  std::string error;
  long frame = 0;

  ~Room() {
    // The services go first because they were wired to the devices, then the devices from last to
    // first. The shared folder is the first member, so it is destroyed after both.
    services.clear();
    while (!devices.empty()) devices.pop_back();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& d : devices) d->device->RunFrame();
      ++frame;
    }
  }
  template <class F>
  bool Until(F done, int frames) {
    // The condition is tested before each frame and once more after the last, so a state reached
    // in the final frame still counts.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  RoomClient& Client(std::size_t i) { return *devices[i]->device->FindSubsystem<RoomClient>(); }
  bool AllReady() {
    for (std::size_t i = 0; i < devices.size(); ++i) {
      // The scope makes GameManager::Instance() answer for device i.
      DeviceScope scope(*devices[i]->device);
      const GameManager* hub = GameManager::Instance();
      if (devices[i]->device->scenes().activeSceneName() != "MainMenu" || !hub || hub->GettingData ||
          !Client(i).IsReady())
        return false;
    }
    return true;
  }
  std::size_t Avatars(std::size_t i) { return devices[i]->world().FindAllInWorld<MultiPlayerMovement>(true).size(); }

  // Every member at the menu, in one custom room, in the match with every avatar shown.
  bool Start() {
    for (int i = 0; i < kMembers; ++i) {
      devices.push_back(std::make_unique<test::TestDevice>(test::GameCatalog(), 1.0f / 60, 3, static_cast<std::uint64_t>(i + 1)));
      services.push_back(test::WireTestServices(*devices.back(), &error, shared.path()));
      if (!services.back()) return false;
      // Written before Boot, so the preference is already there when the device starts.
      devices.back()->device->prefs().WriteInt("MultiplayerNotification", 1);
      devices.back()->device->Boot();
    }
    if (!Until([&] { return AllReady(); }, 60 * 60)) return Fail("the menus did not get ready");
    RoomSettings settings;
    settings.memberLimit = kMembers;
    settings.properties = {{"CustomRoomMode", std::string("CRMM1")}, {"Player Mode", std::string("SOLO")}};
    {
      DeviceScope scope(*devices[0]->device);
      Client(0).CreateRoom("Bench", settings);
    }
    if (!Until([&] { return Client(0).InRoom(); }, 600)) return Fail("no room");
    for (std::size_t i = 1; i < devices.size(); ++i) {
      DeviceScope scope(*devices[i]->device);
      Client(i).JoinRoom("Bench");
    }
    // Device 0's view of the room decides. The limit of 600 frames is 10 s of play.
    if (!Until([&] { return Client(0).ThisRoom()->members.size() == kMembers; }, 600)) return Fail("not all joined");
    {
      DeviceScope scope(*devices[0]->device);
      Client(0).LoadRoomScene("PlayerRoom");
    }
    if (!Until(
            [&] {
              // Each device must show all 20 avatars, its own included; one absent on a single
              // device keeps the wait going.
              for (std::size_t i = 0; i < devices.size(); ++i)
                if (Avatars(i) != kMembers) return false;
              return true;
            },
            60 * 30))
      return Fail("the avatars did not all arrive");
    return true;
  }
  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }

  // Each owner walks: forward, then backward, a few seconds each way; with `look`, it also
  // drags its look field all the while, turning one way and the other and aiming up and
  // down, so its facing and aim change in every update.
  void Steer(bool look) {
    const bool back = (frame / 150) % 2 == 1;
    const float sideways = (frame / 60) % 2 == 1 ? -10.0f : 10.0f;
    const float upDown = (frame / 90) % 2 == 1 ? -3.0f : 3.0f;
    for (auto& d : devices) {
      DeviceScope scope(*d->device);
      MultiPlayerMovement* own = MultiPlayerMovement::LocalPlayerInstance();
      if (!own || !own->joystick) continue;
      Input& input = d->device->Subsystem<Input>();
      input.HoldJoystick(*own->joystick, {0.3f, back ? -1.0f : 1.0f});
      if (!look || !own->touchField) continue;
      constexpr int kLookFinger = 2;
      if (!input.IsPressed(kLookFinger)) input.Press(own->touchField->sceneObject(), nullptr, kLookFinger);
      input.PointerMove(kLookFinger, input.PointerPosition(kLookFinger) + Vector2{sideways, upDown});
    }
  }
};

void BM_MatchFrameWithTwentyAvatars(benchmark::State& state) {
  Room room;
  if (!room.Start()) {
    state.SkipWithError(room.error.c_str());
    return;
  }
  const bool look = state.range(0) != 0;
  room.Steer(look);
  room.Frames(120);
  auto& measured = static_cast<RoomServiceClient&>(room.Client(0));
  const RoomTraffic before = measured.traffic();
  long frames = 0;
  for (auto _ : state) {
    room.Steer(look);
    for (std::size_t i = 1; i < room.devices.size(); ++i) room.devices[i]->device->RunFrame();
    const auto start = std::chrono::steady_clock::now();
    room.devices[0]->device->RunFrame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++room.frame;
    ++frames;
  }
  const double seconds = static_cast<double>(frames) / 60;
  const RoomTraffic& after = measured.traffic();
  auto per = [&](std::uint64_t a, std::uint64_t b) { return static_cast<double>(a - b) / seconds; };
  state.counters["avatars_shown"] = static_cast<double>(room.Avatars(0));
  state.counters["down_B/s"] = per(after.received[0] + after.received[1] + after.received[2],
                                   before.received[0] + before.received[1] + before.received[2]);
  state.counters["down_stream_B/s"] = per(after.received[1], before.received[1]);
  state.counters["up_B/s"] = per(after.sent[0] + after.sent[1] + after.sent[2],
                                 before.sent[0] + before.sent[1] + before.sent[2]);
  state.counters["up_stream_B/s"] = per(after.sent[1], before.sent[1]);
}
// Arg 0: walking straight; 1: walking while looking about.
BENCHMARK(BM_MatchFrameWithTwentyAvatars)
    ->ArgName("looking")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

}  // namespace
}  // namespace brakmoor
