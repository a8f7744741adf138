// Matchmaking with the phones on brakmoor-server: the backend over HTTP and the rooms over UDP,
// each member let in by its backend ticket and known by the backend's name. The phones are
// told only the backend's address: the server names its room port (a free one here) at sign-in.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "multiplayer/chat_controller.h"
#include "services/rooms/room_service_client.h"
#include "startup/session_renewal.h"
#include "support/lossy_udp_relay.h"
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
  // A phone on the server; its rooms and chat at these ports when given (a relay in between),
  // else where the server says.
  Phone& AddServerPhone(std::uint16_t roomsPort = 0, std::uint16_t chatPort = 0, const PhoneStart& start = {}) {
    return AddPhone(
        "",
        [this, roomsPort, chatPort](TestDevice& t, std::string* error) {
          EmbeddedServicesOptions o;
          o.dataDir = t.dir.path();
          o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
          o.server = server.ClientOptions();
          if (roomsPort) o.roomsPort = roomsPort;
          if (chatPort) o.chatPort = chatPort;
          return WireEmbeddedServices(*t.device, o, error);
        },
        start);
  }
  static bool ChatConnected(Phone& p) {
    auto* chat = p.world().FindFirstInWorld<ChatController>();
    return chat && chat->chatClient && chat->chatClient->State() == ChatClientState::Connected;
  }
  static int Renewals(Phone& p) {
    DeviceScope scope(*p.t->device);
    const SessionRenewal* renewal = SessionRenewal::Instance();
    return renewal ? renewal->renewals() : 0;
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

// A deploy restarts the server under six players in the menu. The new server takes their
// tickets: each game connects rooms and chat again without signing in again and is back in
// the menu, well within 15 s.
TEST_F(ServerRooms, EveryPlayerIsBackInTheMenuSoonAfterTheServerRestarts) {
  ASSERT_TRUE(server.opened);
  for (int i = 0; i < 6; ++i) AddServerPhone();
  ASSERT_TRUE(UntilSeconds([&] { return std::all_of(phones.begin(), phones.end(), [](auto& p) { return ChatConnected(*p); }); }, 10));
  std::vector<std::string> players;
  for (auto& p : phones) players.push_back(p->services->networkBackend->playerId());

  const auto restarted = std::chrono::steady_clock::now();
  server.Restart();
  ASSERT_TRUE(server.opened);
  const auto back = [](Phone& p) { return p.Ready() && ChatConnected(p); };
  EXPECT_TRUE(UntilSeconds([&] { return std::all_of(phones.begin(), phones.end(), [&](auto& p) { return back(*p); }); }, 15));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count();
  for (std::size_t i = 0; i < phones.size(); ++i) {
    Phone& p = *phones[i];
    EXPECT_TRUE(back(p)) << "phone " << i << ": " << p.client().StateText();
    EXPECT_EQ(p.services->networkBackend->playerId(), players[i]) << "the same account";
    EXPECT_EQ(Renewals(p), 0) << "phone " << i << " was signed out";
    EXPECT_FALSE(p.Active("LoaderScreen"));
  }
  RecordProperty("seconds_back", std::to_string(took));

  // And they play on: two of them meet in a default room.
  OpenMultiplayer(*phones[0]);
  phones[0]->Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return phones[0]->client().InRoom(); }, 1000));
  OpenMultiplayer(*phones[1]);
  phones[1]->Tap("QuickMatchButton");
  EXPECT_TRUE(Until([&] { return phones[0]->Scene() == "PlayersLobby" && phones[1]->Scene() == "PlayersLobby"; }, 1000));
}

// With the room and chat services out of reach (a firewall), the menu opens instead of
// waiting behind its loader, single player works, and the multiplayer page says online play
// cannot be reached; the game keeps trying and connects once the services can be reached.
TEST_F(ServerRooms, TheMenuOpensWhileOnlinePlayCannotBeReachedAndConnectsOnceItCan) {
  ASSERT_TRUE(server.opened);
  LossyUdpRelay rooms(server.process->roomsPort(), 0), chat(server.process->chatPort(), 0);
  rooms.Pause(true);
  chat.Pause(true);
  PhoneStart start;
  start.untilReady = false;
  start.beforeBoot = [](Phone& p) {
    p.t->device->prefs().WriteInt("MultiplayerNotification", 0);  // not yet read
    p.t->device->prefs().WriteString("PlayerInventory", "Multiplayer");
  };
  Phone& p = AddServerPhone(rooms.port(), chat.port(), start);
  ASSERT_TRUE(UntilSeconds([&] { return p.Scene() == "MainMenu" && p.Active("LoaderScreen"); }, 10));
  EXPECT_FALSE(p.Active("MultiplayerNotification")) << "not drawn under the loader";
  ASSERT_TRUE(UntilSeconds([&] { return !p.Active("LoaderScreen"); }, 10));
  EXPECT_FALSE(p.client().IsReady());
  EXPECT_TRUE(p.Active("MultiplayerNotification"));
  p.Tap("MultiplayerNotification/Box/OkayButton");
  Frames(2);
  EXPECT_TRUE(p.Active("ServiceNotice"));
  EXPECT_EQ(p.Text("ServiceNotice"), "ONLINE PLAY CANNOT BE REACHED. TRYING AGAIN...");

  p.Tap("SinglePlayerButton");
  Frames(2);
  p.Tap("CampaignButton");
  Frames(2);
  EXPECT_TRUE(p.Active("CampaignPanel"));
  p.Tap("CampaignPanel/CloseButton");
  Frames(2);

  // Still trying, with waits between the attempts; then the services are back.
  ASSERT_TRUE(UntilSeconds([&] { return p.services->networkRooms->connectionAttempts() >= 2; }, 15));
  rooms.Pause(false);
  chat.Pause(false);
  ASSERT_TRUE(UntilSeconds([&] { return p.client().IsReady() && ChatConnected(p); }, 20));
  OpenMultiplayer(p);
  EXPECT_FALSE(p.Active("ServiceNotice"));
}

}  // namespace
}  // namespace brakmoor::test
