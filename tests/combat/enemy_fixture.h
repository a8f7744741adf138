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
    hub = &t.world().CreateObject("GameManager").Attach<GameManager>();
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

  SceneObject& Box(const std::string& name, Vector3 at, Vector3 size, const std::string& tag = "") {
    SceneObject& o = world().CreateObject(name);
    o.transform().SetPosition(at);
    o.Attach<BoxVolume>(size);
    if (!tag.empty()) o.SetTag(tag);
    return o;
  }
  SceneObject& Cover(Vector3 at) {
    SceneObject& o = Box("Cover", at, {3, 2, 0.5f}, "Protection");
    o.Attach<DestroyProtection>();
    return o;
  }
  // The player's capsule and health.
  PlayerHealth& PlayerDummy(Vector3 at) {
    SceneObject& o = world().CreateObject("Player");
    o.SetTag("Player");
    o.transform().SetPosition(at);
    o.Attach<CapsuleVolume>(0.35f, 1.7f, Vector3{0, 0.85f, 0});
    return o.Attach<PlayerHealth>();
  }
  // An enemy's head box and body capsule on the object with its health.
  EnemyHealth& EnemyDummy(Vector3 at, float health = 1000) {
    SceneObject& o = world().CreateObject("Enemy");
    o.SetTag("Enemy");
    o.transform().SetPosition(at);
    o.Attach<BoxVolume>(Vector3{0.3f, 0.3f, 0.3f}, Vector3{0, 1.65f, 0});
    o.Attach<CapsuleVolume>(0.35f, 1.5f, Vector3{0, 0.75f, 0});
    auto& h = o.Attach<EnemyHealth>();
    h.Health = health;
    return h;
  }
  SceneObject& Make(const std::string& name, Vector3 at, Quaternion rotation = {}) {
    SceneObject* o = world().Spawn(name, at, rotation);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // A template launched like a weapon launches it: placed, turned along and moving at `velocity`.
  SceneObject& Launch(const std::string& name, Vector3 at, Vector3 velocity) {
    SceneObject& o = Make(name, at, Quaternion::Facing(velocity));
    o.FindComponent<PhysicsBody>()->SetVelocity(velocity);
    return o;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : t.device->world().RootObjects()) n += o->name() == name && !o->destroying();
    return n;
  }
  bool BuildNavigation() { return t.device->Subsystem<NavigationWorld>().Build(); }

  TestDevice t;
  GameManager* hub = nullptr;
};

}  // namespace brakmoor::test
