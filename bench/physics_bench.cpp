// Raycasts against a level-sized static world: 1,000 casts through 500 boxes, by the engine
// and by a bare loop that does the same work without it (Bullet's broadphase tree walked with
// a plain callback, each box met tested exactly in its own frame), timed alternately in one
// run so that the ratio of the two is the cost of the engine's layer; and the frame cost of
// that static level.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <limits>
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

// The level's boxes as fixed volumes of the engine's world, settled by a few frames.
struct EngineLevel {
  EngineLevel() {
    for (const LevelBox& b : TheLevel().boxes) {
      SceneObject& o = t.world().CreateObject("box");
      o.transform().SetPosition(b.center);
      o.transform().SetEulerAngles({0, b.yaw, 0});
      o.Attach<BoxVolume>(b.size);
    }
    t.Frames(3);
  }
  const PhysicsWorld& physics() { return t.device->Subsystem<PhysicsWorld>(); }
  test::TestDevice t;
};

// The same boxes in a bare Bullet broadphase tree, inserted in the same order and updated as
// often as the engine's world is before the casts.
struct BareLevel {
  struct Box {
    btTransform place;
    btVector3 half;
  };
  BareLevel() {
    boxes.reserve(TheLevel().boxes.size());
    for (const LevelBox& b : TheLevel().boxes) {
      const Quaternion q = Quaternion::Euler(0, b.yaw, 0);
      boxes.push_back({btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(b.center.x, b.center.y, b.center.z)),
                       btVector3(b.size.x / 2, b.size.y / 2, b.size.z / 2)});
    }
    for (Box& b : boxes) {
      btVector3 lo, hi;
      btBoxShape(b.half).getAabb(b.place, lo, hi);
      broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, &b, 2, 1, &dispatcher);
    }
    for (int i = 0; i < 3; ++i) broadphase.calculateOverlappingPairs(&dispatcher);
  }

  // The nearest box a ray meets within its length: the broadphase walk, then the slab test of
  // each box in its frame, keeping the nearest entry and the face it enters by.
  struct Nearest final : btBroadphaseRayCallback {
    Nearest(const btVector3& from, const btVector3& direction, float length)
        : origin(from), dir(direction), best(length) {
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
      const Box& b = *static_cast<const Box*>(proxy->m_clientObject);
      const btVector3 o = b.place.invXform(origin);
      const btVector3 d = dir * b.place.getBasis();
      float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
          if (o[i] < -b.half[i] || o[i] > b.half[i]) return true;
          continue;
        }
        const float inv = 1 / d[i];
        float t1 = (-b.half[i] - o[i]) * inv, t2 = (b.half[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) enter = t1, axis = i;
        if (t2 < exit) exit = t2;
      }
      if (axis < 0 || enter > exit || enter < 0 || enter >= best) return true;
      btVector3 n(0, 0, 0);
      n[axis] = d[axis] > 0 ? -1 : 1;
      best = enter;
      normal = b.place.getBasis() * n;
      hit = true;
      return true;
    }
    btVector3 origin, dir;
    float best;
    bool hit = false;
    btVector3 normal{0, 0, 0};
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::vector<Box> boxes;
};

// Both ways over the same rays, each batch timed on its own and the two alternating, so that
// both see the same machine; the benchmark's time is the engine's. Every ray must give the
// same answer both ways (hit or miss, and the distance), or the comparison is not of the
// same work.
void BM_RaycastsEngineAgainstBareLoop(benchmark::State& state) {
  EngineLevel engine;
  BareLevel bare;
  const PhysicsWorld& physics = engine.physics();
  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0, bareSeconds = 0;
  long hits = 0, casts = 0;
  std::vector<float> engineDistances(kRays), bareDistances(kRays);
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRays; ++i) {
      const Cast& c = TheLevel().casts[static_cast<std::size_t>(i)];
      const auto hit = physics.CastRay(c.origin, c.direction, kRayLength);
      engineDistances[static_cast<std::size_t>(i)] = hit ? hit->distance : -1;
      benchmark::DoNotOptimize(hit);
    }
    const double e = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < kRays; ++i) {
      const Cast& c = TheLevel().casts[static_cast<std::size_t>(i)];
      const btVector3 from(c.origin.x, c.origin.y, c.origin.z), dir(c.direction.x, c.direction.y, c.direction.z);
      BareLevel::Nearest cb(from, dir, kRayLength);
      bare.broadphase.rayTest(from, from + dir * kRayLength, cb);
      bareDistances[static_cast<std::size_t>(i)] = cb.hit ? cb.best : -1;
      benchmark::DoNotOptimize(cb.normal);
    }
    const double b = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(e);
    engineSeconds += e;
    bareSeconds += b;
    for (int i = 0; i < kRays; ++i) {
      const float x = engineDistances[static_cast<std::size_t>(i)], y = bareDistances[static_cast<std::size_t>(i)];
      if ((x < 0) != (y < 0) || std::fabs(x - y) > 1e-3f)
        return state.SkipWithError("the engine and the bare loop disagree on a ray");
      hits += x >= 0;
    }
    casts += kRays;
  }
  state.counters["engine_us_per_1000"] = 1e6 * engineSeconds / static_cast<double>(state.iterations());
  state.counters["bare_us_per_1000"] = 1e6 * bareSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = engineSeconds / bareSeconds;  // goal: at most 1.15
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
}
BENCHMARK(BM_RaycastsEngineAgainstBareLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One physics step of the same level with nothing moving: what a static level costs per frame.
void BM_StepOfStaticLevel(benchmark::State& state) {
  EngineLevel level;
  for (auto _ : state) level.t.device->RunFrame();
}
BENCHMARK(BM_StepOfStaticLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
