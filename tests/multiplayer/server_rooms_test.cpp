// Matchmaking with the phones on brakmoor-server: the backend over HTTP and the rooms over UDP,
// each member let in by its backend ticket and known by the backend's name. The phones are
// told only the backend's address: the server names its room port (a free one here) at sign-in.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services/rooms/room_service_client.h"
#include "support/menu_phones.h"
#include "support/test_server.h"

namespace brakmoor::test {
namespace {

class ServerRooms : public MenuPhones {
 protected:
  TestServer server;

  ServerRooms() {
    frameWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  }
  Phone& AddServerPhone() {
    return AddPhone("", [this](TestDevice& t, std::string* error) {
      EmbeddedServicesOptions o;
      o.dataDir = t.dir.path();
      o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
      o.server = server.ClientOptions();
      return WireEmbeddedServices(*t.device, o, error);
    });
  }
};

TEST_F(ServerRooms, TwoPhonesMeetInADefaultRoomOnTheServer) {
  ASSERT_TRUE(server.opened);
  Phone& a = AddServerPhone();
  Phone& b = AddServerPhone();
  ASSERT_TRUE(a.services->networkRooms);
  OpenMultiplayer(a);
  a.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return a.client().InRoom(); }, 1000));
  OpenMultiplayer(b);
  b.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayersLobby" && b.Scene() == "PlayersLobby"; }, 1000));
  ASSERT_EQ(b.client().ThisRoom()->members.size(), 2u);
  // Guests without a display name are known by their backend identifier.
  EXPECT_EQ(b.client().ThisRoom()->members[0].name, a.services->networkBackend->playerId());
}

}  // namespace
}  // namespace brakmoor::test
