#pragma once
// A device with the state hub and its combat assets, a floor, and helpers that place small
// stand-ins (a player, an enemy's two volumes, walls and cover) or the game's own templates.

#include <string>

#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "combat/projectiles/destroy_protection.h"
#include "platform/device.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor::test {

struct Range {
  explicit Range(float floorSize = 120) : t(GameCatalog()) {
    hub = &t.world().CreateObject("GameManager").AddComponent<GameManager>();
    SetCombatAssets(*hub);
    t.Frames(1);
    hub->GettingData = false;
    Box("Floor", {0, -0.5f, 0}, {floorSize, 1, floorSize});
  }

  World& world() { return t.world(); }
  Device& device() { return *t.device; }
  double now() const { return t.device->time().time; }
  void Frames(int n) { t.Frames(n); }
  void Seconds(double s) {
    const double until = now() + s;
    while (now() < until - 1e-9) t.Frames(1);
  }

  // Runs until `done` holds or `seconds` pass; false on time-out.
  template <class F>
  bool RunFor(F done, double seconds) {
    const double until = now() + seconds;
    while (!done()) {
      if (now() > until) return false;
      t.Frames(1);
    }
    return true;
  }

  GameObject& Box(const std::string& name, Vector3 at, Vector3 size, const std::string& tag = "") {
    GameObject& o = world().CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<BoxVolume>(size);
    if (!tag.empty()) o.SetTag(tag);
    return o;
  }
  GameObject& Cover(Vector3 at) {
    GameObject& o = Box("Cover", at, {3, 2, 0.5f}, "Protection");
    o.AddComponent<DestroyProtection>();
    return o;
  }
  // The player's capsule and health.
  PlayerHealth& PlayerDummy(Vector3 at) {
    GameObject& o = world().CreateObject("Player");
    o.SetTag("Player");
    o.transform().SetPosition(at);
    o.AddComponent<CapsuleVolume>(0.35f, 1.7f, Vector3{0, 0.85f, 0});
    return o.AddComponent<PlayerHealth>();
  }
  // An enemy's head box and body capsule on the object with its health.
  EnemyHealth& EnemyDummy(Vector3 at, float health = 1000) {
    GameObject& o = world().CreateObject("Enemy");
    o.SetTag("Enemy");
    o.transform().SetPosition(at);
    o.AddComponent<BoxVolume>(Vector3{0.3f, 0.3f, 0.3f}, Vector3{0, 1.65f, 0});
    o.AddComponent<CapsuleVolume>(0.35f, 1.5f, Vector3{0, 0.75f, 0});
    auto& h = o.AddComponent<EnemyHealth>();
    h.Health = health;
    return h;
  }
  GameObject& Make(const std::string& name, Vector3 at, Quaternion rotation = {}) {
    GameObject* o = world().Instantiate(name, at, rotation);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // A template launched like a weapon launches it: placed, turned along and moving at `velocity`.
  GameObject& Launch(const std::string& name, Vector3 at, Vector3 velocity) {
    GameObject& o = Make(name, at, Quaternion::LookRotation(velocity));
    o.GetComponent<PhysicsBody>()->SetVelocity(velocity);
    return o;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (GameObject* o : t.device->world().RootObjects()) n += o->name() == name && !o->destroying();
    return n;
  }
  bool BuildNavigation() { return t.device->Subsystem<NavigationWorld>().Build(); }

  TestDevice t;
  GameManager* hub = nullptr;
};

}  // namespace brakmoor::test
