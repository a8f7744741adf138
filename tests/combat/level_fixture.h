#pragma once
// A level test against the embedded backend: the state hub (with the combat assets) signed in
// as a guest, the level's engagement counters, helpers that place points and inactive panels,
// and the comparison of the backend's statistics before and after a settlement.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "services/backend/embedded_client.h"
#include "services/backend_fixture.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/statistic_families.h"
#include "support/test_device.h"

namespace brakmoor::test {

struct LevelFixture : ::testing::Test {
  BackendFixture backend;
  TestDevice t{GameCatalog()};
  std::shared_ptr<EmbeddedBackendClient> client;
  GameManager* hub = nullptr;
  std::string ticket;

  void SetUp() override {
    client = std::make_shared<EmbeddedBackendClient>(*t.device, backend.core);
    t.device->Provide<BackendClient>(client);
    SceneObject& h = t.world().CreateObject("GameManager");
    hub = &h.Attach<GameManager>();
    // As in the shipped level scenes: the level's own engagement counters, not the hub's.
    t.world().CreateObject("PlayerEngagement").Attach<PlayerEngagement>();
    SetCombatAssets(*hub);
    bool done = false;
    client->SignInByCustomIdentifier(
        "device-1", true, [&](const LoginResult&) { done = true; }, nullptr);
    t.Frames(2);
    ASSERT_TRUE(done);
    ticket = backend.Ticket("device-1");
    hub->GettingData = false;
  }

  SceneObject& Panel(const std::string& name, SceneObject* parent) {
    SceneObject& o = t.world().CreateObject(name, parent);
    o.SetActive(false);
    return o;
  }
  SceneObject& Point(const std::string& name, Vector3 at) {
    SceneObject& o = t.world().CreateObject(name);
    o.transform().SetPosition(at);
    return o;
  }
  // Runs whole frames for `s` seconds of unscaled time.
  void Seconds(double s) {
    const double until = t.device->time().unscaledTime + s;
    while (t.device->time().unscaledTime < until - 1e-9) t.Frames(1);
  }

  // The consumable sends of a settlement: the level's counters as they are now.
  std::map<Stat, int> Consumables() const {
    return {{Stat::Medicine, hub->medicineInitialize},
            {Stat::Knife, hub->knifeInitialize},
            {Stat::Grenade, hub->grenadeInitialize},
            {Stat::Bazooka, hub->bazookaInitialize}};
  }
  static std::map<Stat, int> With(std::map<Stat, int> a, const std::map<Stat, int>& b) {
    a.insert(b.begin(), b.end());
    return a;
  }

  std::map<std::string, int> BackendStats() {
    std::map<std::string, int> out;
    auto r = backend.core->ReadPlayerStatistics(ticket);
    for (const auto& s : r.value().statistics) out[s.statisticName] = s.value;
    return out;
  }
  static std::string Name(Stat stat) {
    for (const auto& f : StatisticFamilies())
      if (f.stat == stat) return f.statistic;
    return {};
  }
  // The backend after the settlement differs from `before` in exactly `sent`.
  void ExpectExactly(std::map<std::string, int> before, const std::map<Stat, int>& sent) {
    t.Frames(3);
    for (const auto& [stat, value] : sent) before[Name(stat)] = value;
    std::map<std::string, int> after = BackendStats();
    for (auto it = after.begin(); it != after.end();)  // a statistic never sent reads as absent or 0
      it = it->second == 0 && !before.count(it->first) ? after.erase(it) : std::next(it);
    for (auto it = before.begin(); it != before.end();)
      it = it->second == 0 && !after.count(it->first) ? before.erase(it) : std::next(it);
    EXPECT_EQ(after, before);
  }
};

// A won level: its name, the level's headshots and the player's health at the end, the
// missions that pay, and the unlock it makes.
struct WinCase {
  const char* name;
  const char* level;
  int headshots;
  float health;
  bool missions[3];
  int unlockChapter, unlockIndex;  // 0: nothing unlocked
};

}  // namespace brakmoor::test
