// Raycasts against a level-sized static world: 1,000 casts through 500 boxes, by the engine
// and, over the same boxes and rays, by a bare Bullet collision world, so the cost of the
// engine's layer shows as the ratio of the two; and the frame cost of that static level.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

constexpr int kBoxes = 500;
constexpr int kRays = 1000;
constexpr float kRayLength = 100;

struct LevelBox {
  Vector3 center, size;
  float yaw;
};
struct Cast {
  Vector3 origin, direction;
};

// A 200 x 200 floor and 499 walls, crates and buildings on it; rays from standing and
// crouching heights in every direction, a little up or down.
struct Level {
  Level() {
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    boxes.push_back({{0, -0.5f, 0}, {200, 1, 200}, 0});
    for (int i = 1; i < kBoxes; ++i) {
      const Vector3 size{uniform(0.5f, 8), uniform(1, 6), uniform(0.5f, 8)};
      boxes.push_back({{uniform(-95, 95), size.y / 2, uniform(-95, 95)}, size, uniform(0, 360)});
    }
    for (int i = 0; i < kRays; ++i) {
      const Vector3 d{uniform(-1, 1), uniform(-0.15f, 0.15f), uniform(-1, 1)};
      casts.push_back({{uniform(-90, 90), uniform(0.5f, 1.8f), uniform(-90, 90)}, d.normalized()});
    }
  }
  std::vector<LevelBox> boxes;
  std::vector<Cast> casts;
};

const Level& TheLevel() {
  static const Level level;
  return level;
}

void BM_EngineRaycasts(benchmark::State& state) {
  test::TestDevice t;
  for (const LevelBox& b : TheLevel().boxes) {
    GameObject& o = t.world().CreateObject("box");
    o.transform().SetPosition(b.center);
    o.transform().SetEulerAngles({0, b.yaw, 0});
    o.AddComponent<BoxVolume>(b.size);
  }
  t.Frames(3);
  const PhysicsWorld& physics = t.device->Subsystem<PhysicsWorld>();
  int hits = 0;
  for (auto _ : state) {
    for (const Cast& c : TheLevel().casts) {
      const auto hit = physics.Raycast(c.origin, c.direction, kRayLength);
      hits += hit.has_value();
      benchmark::DoNotOptimize(hit);
    }
  }
  state.counters["hit_share"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kRays);
}
BENCHMARK(BM_EngineRaycasts)->Unit(benchmark::kMicrosecond);

// One physics step of the same level with nothing moving: what a static level costs per frame.
void BM_StepOfStaticLevel(benchmark::State& state) {
  test::TestDevice t;
  for (const LevelBox& b : TheLevel().boxes) {
    GameObject& o = t.world().CreateObject("box");
    o.transform().SetPosition(b.center);
    o.transform().SetEulerAngles({0, b.yaw, 0});
    o.AddComponent<BoxVolume>(b.size);
  }
  t.Frames(3);
  for (auto _ : state) t.device->RunFrame();
}
BENCHMARK(BM_StepOfStaticLevel)->Unit(benchmark::kMicrosecond);

// The same boxes as static objects of a plain Bullet collision world, settled the way the
// engine's world is (a few broadphase updates), cast with Bullet's closest-hit callback.
void BM_BareBulletRayTests(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  world.setForceUpdateAllAabbs(false);
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (const LevelBox& b : TheLevel().boxes) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x / 2, b.size.y / 2, b.size.z / 2)));
    objects.push_back(std::make_unique<btCollisionObject>());
    const Quaternion q = Quaternion::Euler(0, b.yaw, 0);
    objects.back()->setWorldTransform(
        btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(b.center.x, b.center.y, b.center.z)));
    objects.back()->setCollisionShape(shapes.back().get());
    objects.back()->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    objects.back()->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(objects.back().get(), 2, 1 | 4);
  }
  for (int i = 0; i < 3; ++i) world.performDiscreteCollisionDetection();
  int hits = 0;
  for (auto _ : state) {
    for (const Cast& c : TheLevel().casts) {
      const btVector3 from(c.origin.x, c.origin.y, c.origin.z);
      const Vector3 end = c.origin + c.direction * kRayLength;
      const btVector3 to(end.x, end.y, end.z);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world.rayTest(from, to, cb);
      hits += cb.hasHit();
      benchmark::DoNotOptimize(cb.m_hitPointWorld);
      benchmark::DoNotOptimize(cb.m_hitNormalWorld);
    }
  }
  state.counters["hit_share"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kRays);
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletRayTests)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
