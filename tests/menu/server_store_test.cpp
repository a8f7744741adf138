// Gold packs bought against brakmoor-server: the device's stand-in store asks the server for
// the receipt after its dialog is confirmed, and keeps no key of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "state/game_manager.h"
#include "support/menu_phones.h"
#include "support/test_server.h"

namespace brakmoor::test {
namespace {

class ServerStore : public MenuPhones {
 protected:
  TestServer server;

  ServerStore() {
    frameWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  }
};

TEST_F(ServerStore, AGoldPackIsCreditedWithTheServersReceiptAndTheDeviceKeepsNoKey) {
  ASSERT_TRUE(server.opened);
  Phone& p = AddPhone("", [this](TestDevice& t, std::string* error) {
    EmbeddedServicesOptions o;
    o.dataDir = t.dir.path();
    o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
    o.server = server.ClientOptions();
    return WireEmbeddedServices(*t.device, o, error);
  });
  auto gold = [&] {
    DeviceScope scope(*p.t->device);
    return GameManager::Instance()->GoldAmount;
  };
  p.Tap("StoreTab");
  Frames(2);
  p.Tap("Pack1Buy");
  Frames(2);
  ASSERT_TRUE(p.Active("LocalStoreDialog"));
  p.Tap("LocalStoreConfirm");
  ASSERT_TRUE(Until([&] { return gold() == 100; })) << gold();
  EXPECT_FALSE(p.Logged("Purchase failed"));

  for (const auto& f : std::filesystem::recursive_directory_iterator(p.t->dir.path()))
    EXPECT_NE(f.path().extension(), ".key") << f.path();
}

}  // namespace
}  // namespace brakmoor::test
