#pragma once
// Several bot devices in one process on shared embedded services, stepped frame by frame as
// `brakmoor --bot-players N` runs them: the fixture of the multiplayer bot tests.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "platform/clients/room_client.h"
#include "platform/device.h"
#include "services/backend/backend_core.h"
#include "services/backend/embedded_client.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor::test {

class MatchBots : public ::testing::Test {
 public:
  struct Member {
    explicit Member(std::uint64_t seed) : t(std::make_unique<TestDevice>(GameCatalog(), 1.0f / 60, 3, seed)) {}
    std::unique_ptr<TestDevice> t;
    std::optional<EmbeddedServices> services;
    std::unique_ptr<Bot> bot;

    Device& device() { return *t->device; }
    RoomClient& rooms() { return *device().FindSubsystem<RoomClient>(); }
    std::string Scene() { return device().scenes().activeSceneName(); }
  };

 protected:
  TempDir shared;  // the backend every member plays on
  std::vector<std::unique_ptr<Member>> members;

  ~MatchBots() override {
    while (!members.empty()) members.pop_back();  // scopes end in the order they began
  }

  // A member booted on the shared services, its bot made with `o`: numbered as the next
  // device ("Bot1", "Bot2", ... its name), with a seed of its own, and arriving a second after
  // the one before it. `statistics` are its backend statistics before it signs in, as server
  // function and argument ({"UpdateMulWins", "multiplayerWins", 4}).
  struct Preset {
    std::string function, argument;
    std::int32_t value = 0;
  };
  Member& Add(Bot::Options o, const std::vector<Preset>& statistics = {}) {
    auto m = std::make_unique<Member>(members.size() + 1);
    std::string error;
    m->services = WireTestServices(*m->t, &error, shared.path());
    EXPECT_TRUE(m->services) << error;
    if (m->services) {
      backend::Backend& core = m->services->backend->core();
      auto login = core.SignInByCustomIdentifier(m->device().app().deviceUniqueIdentifier(), true);
      EXPECT_TRUE(login.ok());
      const std::string ticket = login.ok() ? login.value().sessionTicket : "";
      EXPECT_TRUE(core.UpdateDisplayName(ticket, "Bot" + std::to_string(members.size() + 1)).ok());
      for (const Preset& p : statistics)
        EXPECT_TRUE(core.CallServerFunction(ticket, p.function, "{\"" + p.argument + "\":" + std::to_string(p.value) + "}",
                                         false)
                        .ok())
            << p.function;
    }
    m->device().prefs().WriteInt("MultiplayerNotification", 1);
    o.mode = Bot::Mode::Multiplayer;
    o.device = static_cast<int>(members.size()) + 1;
    o.matchPilot.seed = static_cast<std::uint64_t>(o.device);
    o.arriveSeconds = static_cast<double>(members.size());
    m->bot = std::make_unique<Bot>(m->device(), o);
    m->device().Boot();
    members.push_back(std::move(m));
    return *members.back();
  }

  // Steps every running bot and its device until each has stopped or `until` holds (true).
  // A failed bot stops the run.
  bool Run(const std::function<bool()>& until = {}, long maxFrames = 400000) {
    for (long i = 0; i < maxFrames; ++i) {
      if (until && until()) return true;
      bool running = false;
      for (auto& m : members) {
        if (m->device().quitRequested()) continue;
        if (m->bot->Step() == Bot::Status::Failed) return false;
        if (m->bot->status() != Bot::Status::Running) continue;
        running = true;
        m->device().RunFrame();
      }
      if (!running) return false;
    }
    ADD_FAILURE() << "the bots neither stopped nor got there";
    return false;
  }
  // Why the bots that failed did, each with the end of its log.
  std::string Errors() {
    std::string e;
    for (std::size_t i = 0; i < members.size(); ++i) {
      Member& m = *members[i];
      if (m.bot->error().empty()) continue;
      const JoinedRoom* room = m.rooms().ThisRoom();
      e += "device " + std::to_string(i + 1) + ": " + m.bot->error() + "\n  scene " + m.Scene() + ", room " +
           (room ? room->name + " of " + std::to_string(room->members.size()) : "none") + ", " + m.rooms().StateText() +
           "\n";
      const auto& lines = m.t->log().lines();
      for (std::size_t l = lines.size() > 25 ? lines.size() - 25 : 0; l < lines.size(); ++l) e += "  " + lines[l].text + "\n";
    }
    return e;
  }

  // Every error line any member's device logged, prefixed with its device number.
  std::string ErrorLines() {
    std::string e;
    for (std::size_t i = 0; i < members.size(); ++i)
      for (const LogLine& line : members[i]->t->log().lines())
        if (line.level == LogLevel::Error) e += "device " + std::to_string(i + 1) + ": " + line.text + "\n";
    return e;
  }

  // The member's multiplayer statistics on the backend, by name ("MultiplayerKills", ...).
  std::map<std::string, std::int32_t> Statistics(Member& m) {
    backend::Backend& core = m.services->backend->core();
    auto login = core.SignInByCustomIdentifier(m.device().app().deviceUniqueIdentifier(), false);
    EXPECT_TRUE(login.ok());
    std::map<std::string, std::int32_t> out;
    if (!login.ok()) return out;
    auto stats = core.ReadPlayerStatistics(login.value().sessionTicket);
    EXPECT_TRUE(stats.ok());
    if (stats.ok())
      for (const StatisticValue& v : stats.value().statistics) out[v.statisticName] = v.value;
    return out;
  }
};

}  // namespace brakmoor::test
