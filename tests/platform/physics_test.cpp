/*
 * Tests collision, triggers, casts, sliding moves and camera rays on a complete test device. A
 * test places objects in the device's world, attaches volumes and bodies, advances frames, and
 * then reads the outcome from transforms, from cast results or from a HitLog component that stores
 * what its object was told. Casts see new volumes and enabled changes at once, but a move or
 * resize made by code reaches them after the next frame or a SyncTransforms call. Positions have y
 * up, and the default frame is a sixtieth of a second, so 60 frames at speed 5 cover 5 units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// Writes down every contact and trigger entry its object is told about.
class HitLog : public Component {
 public:
  // Names, shapes and vectors are copied, so an entry stays readable after the callback. The ours
  // pointer is for identity checks while the volume still exists. Trigger entries carry no
  // geometry, so their point and normal stay zero.
  struct Entry {
    std::string other;
    ColliderShape shape;
    const Collider* ours;  // null for trigger entries
    Vector3 point, normal;
    bool trigger;
  };
  std::vector<Entry> entries;

  // Matches by name and counts contacts and trigger entries alike, so the objects in a test need
  // distinct names.
  int Count(const std::string& other) const {
    int n = 0;
    for (const auto& e : entries) n += e.other == other;
    return n;
  }

 protected:
  // The contact is seen from this object's side: sceneObject() and shape belong to the other
  // party, thisCollider to this one.
  void OnContact(const Contact& c) override {
    entries.push_back({c.sceneObject().name(), c.shape, &c.thisCollider, c.point, c.normal, false});
  }
  // Called on both sides of an overlap: the trigger's object hears of the volume that entered, and
  // the entering object hears of the trigger.
  void OnTriggerEntry(Collider& other) override {
    entries.push_back({other.sceneObject().name(), other.shape(), nullptr, {}, {}, true});
  }
};

SceneObject& Place(World& w, const std::string& name, Vector3 at) {
  SceneObject& o = w.CreateObject(name);
  o.transform().SetPosition(at);
  return o;
}

// A ball that flies without gravity.
SceneObject& Projectile(World& w, const std::string& name, Vector3 at, Vector3 velocity, float radius = 0.05f) {
  // With gravity off, the expected place is simply start plus velocity times time, which the tests
  // below use for their numbers.
  SceneObject& o = Place(w, name, at);
  o.Attach<SphereVolume>(radius);
  auto& body = o.Attach<PhysicsBody>();
  body.useGravity = false;
  body.SetVelocity(velocity);
  o.Attach<HitLog>();
  return o;
}

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

PhysicsWorld& Physics(test::TestDevice& t) { return t.device->Subsystem<PhysicsWorld>(); }

// --- Fast bodies ------------------------------------------------------------------------

struct FastCase {
  // The name becomes part of the test name, so it has to be unique in the suite and use only
  // letters, digits and underscores. GoogleTest finds PrintTo by argument lookup and prints the
  // name instead of the raw bytes.
  const char* name;
  float speed;
  float frameStep;
  float radius;
  friend void PrintTo(const FastCase& c, std::ostream* os) { *os << c.name; }
};

class FastBody : public testing::TestWithParam<FastCase> {};

TEST_P(FastBody, StopsAtAThinBoxAndBothSidesAreToldOnce) {
  const FastCase& c = GetParam();
  // The device steps by the same amount as the time loop below, so the loop's 1.5 seconds are also
  // simulated seconds.
  test::TestDevice t({}, c.frameStep);
  SceneObject& wall = Place(t.world(), "wall", {0, 0, 10});
  // Centred on z 10 and 0.25 thick, so its faces lie at 9.875 and 10.125.
  wall.Attach<BoxVolume>(Vector3{4, 4, 0.25f});
  auto& wallLog = wall.Attach<HitLog>();
  SceneObject& bullet = Projectile(t.world(), "bullet", {0, 0, 0}, {0, 0, c.speed}, c.radius);

  // Keeps the maximum over all frames, because a bullet that went through and then came back would
  // not show in its final position.
  float furthest = 0;
  // The slowest bullet needs about 0.14 seconds to arrive. The remaining time shows that lying
  // against the wall does not add further contacts.
  for (float time = 0; time < 1.5f; time += c.frameStep) {
    t.Frames(1);
    furthest = std::max(furthest, bullet.transform().position().z);
  }

  EXPECT_LT(furthest, 10.125f) << "the bullet passed through the wall";
  const auto& hits = bullet.FindComponent<HitLog>()->entries;
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].other, "wall");
  EXPECT_EQ(hits[0].shape, ColliderShape::Box);
  // A contact normal points towards the object being told: -z for the bullet in front of the wall,
  // and +z in the wall's own log below.
  ExpectNear(hits[0].normal, {0, 0, -1}, 1e-3f);
  EXPECT_NEAR(hits[0].point.z, 9.875f, 0.05f);
  ASSERT_EQ(wallLog.entries.size(), 1u);
  EXPECT_EQ(wallLog.entries[0].other, "bullet");
  EXPECT_EQ(wallLog.entries[0].shape, ColliderShape::Sphere);
  ExpectNear(wallLog.entries[0].normal, {0, 0, 1}, 1e-3f);
}

// Travel per frame at these speeds is about 1.17, 3.5 and 13.3 units, each well over the wall's
// thickness. The last one would carry the bullet beyond the wall within the first frame, so
// checking for overlap at frame ends alone would miss it.
INSTANTIATE_TEST_SUITE_P(Physics, FastBody,
                         testing::Values(FastCase{"rifle_bullet", 70, 1.0f / 60, 0.05f},
                                         FastCase{"rifle_bullet_slow_frames", 70, 1.0f / 20, 0.05f},
                                         FastCase{"very_fast_tiny", 400, 1.0f / 30, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Contacts tell which volume ---------------------------------------------------------

struct ShotCase {
  const char* name;
  float height;
  ColliderShape expected;
  friend void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }
};

class ShotAtEnemy : public testing::TestWithParam<ShotCase> {};

TEST_P(ShotAtEnemy, ContactNamesTheVolumeHitAndItsShape) {
  test::TestDevice t;
  // An enemy as the game builds one: a head box and a body capsule, no body, moved by code.
  SceneObject& enemy = Place(t.world(), "enemy", {0, 0, 20});
  // The box covers heights 1.55 to 1.85 and the capsule 0 to 1.5. Shots at 1.7 and 0.8 with radius
  // 0.05 therefore meet exactly one of them.
  auto& head = enemy.Attach<BoxVolume>(Vector3{0.3f, 0.3f, 0.3f}, Vector3{0, 1.7f, 0});
  auto& torso = enemy.Attach<CapsuleVolume>(0.35f, 1.5f, Vector3{0, 0.75f, 0});
  auto& enemyLog = enemy.Attach<HitLog>();
  // This frame lets the simulation take in the enemy at z 20 before it is moved. If the old place
  // were still used, the bullet would hit there, since 30 frames carry it up to 35 units, and the
  // final check on z below 10 would fail.
  t.Frames(1);
  enemy.transform().SetPosition({0, 0, 10});  // it walked closer

  SceneObject& bullet = Projectile(t.world(), "bullet", {0, GetParam().height, 0}, {0, 0, 70});
  t.Frames(30);

  const auto& hits = bullet.FindComponent<HitLog>()->entries;
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].other, "enemy");
  EXPECT_EQ(hits[0].shape, GetParam().expected);
  ASSERT_EQ(enemyLog.entries.size(), 1u);
  // The cast gives both branches of the conditional a common pointer type; the capsule pointer
  // then converts by itself.
  const Collider* expectedVolume = GetParam().expected == ColliderShape::Box ? static_cast<Collider*>(&head) : &torso;
  EXPECT_EQ(enemyLog.entries[0].ours, expectedVolume);
  EXPECT_LT(hits[0].point.z, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ShotAtEnemy,
                         testing::Values(ShotCase{"head", 1.7f, ColliderShape::Box},
                                         ShotCase{"body", 0.8f, ColliderShape::Capsule}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Triggers ---------------------------------------------------------------------------

TEST(Trigger, ReportsEachEnteringVolumeOnceUntilItLeaves) {
  test::TestDevice t;
  World& w = t.world();
  // The top face is at y 0, and the blast's sphere of radius 3 around the origin overlaps it from
  // the start, so it must be reported although neither of them moves.
  SceneObject& ground = Place(w, "ground", {0, -0.5f, 0});
  ground.Attach<BoxVolume>(Vector3{40, 1, 40});
  // A blast made where something already stands.
  SceneObject& blast = Place(w, "blast", {0, 0, 0});
  blast.Attach<SphereVolume>(3.0f).isTrigger = true;
  auto& blastLog = blast.Attach<HitLog>();
  // Moved by code: two volumes on one object.
  SceneObject& walker = Place(w, "walker", {10, 0, 0});
  walker.Attach<BoxVolume>(Vector3{0.3f, 0.3f, 0.3f}, Vector3{0, 1.7f, 0});
  walker.Attach<CapsuleVolume>(0.35f, 1.5f, Vector3{0, 0.75f, 0});
  auto& walkerLog = walker.Attach<HitLog>();
  // Falls into it and comes to rest inside.
  SceneObject& faller = Place(w, "faller", {1, 6, 0});
  faller.Attach<SphereVolume>(0.25f);
  faller.Attach<PhysicsBody>();

  // The walker moves 0.2 per frame and reaches the centre at i = 50, then stays for 69 more
  // frames. A count above one per volume would mean that staying inside is reported again. Two
  // seconds also give the faller time to land at a height of 0.25, still inside the sphere.
  for (int i = 0; i < 120; ++i) {
    walker.transform().SetPosition({std::max(0.0f, 10 - 0.2f * static_cast<float>(i)), 0, 0});
    t.Frames(1);
  }
  EXPECT_EQ(blastLog.Count("ground"), 1);
  EXPECT_EQ(blastLog.Count("walker"), 2);  // the head box and the body capsule
  EXPECT_EQ(blastLog.Count("faller"), 1);
  EXPECT_EQ(walkerLog.Count("blast"), 2);  // each of its volumes entered the trigger
  for (const auto& e : blastLog.entries) EXPECT_TRUE(e.trigger);

  walker.transform().SetPosition({20, 0, 0});
  // Frames must run while the walker is away. If it were moved out and back between two steps,
  // there would be no leaving to notice.
  t.Frames(2);
  walker.transform().SetPosition({0, 0, 0});
  t.Frames(2);
  EXPECT_EQ(blastLog.Count("walker"), 4) << "leaving and coming back is a new entry";

  // Disabling has to count as leaving; otherwise enabling it again in the same place would not be
  // a new entry.
  faller.FindComponent<SphereVolume>()->SetEnabled(false);
  t.Frames(1);
  faller.FindComponent<SphereVolume>()->SetEnabled(true);
  t.Frames(2);
  EXPECT_EQ(blastLog.Count("faller"), 2) << "a volume enabled inside the trigger enters it";
  // Other volumes coming and going must not make the ground enter a second time.
  EXPECT_EQ(blastLog.Count("ground"), 1);
}

TEST(Trigger, StopsNothing) {
  test::TestDevice t;
  SceneObject& zone = Place(t.world(), "zone", {0, 0, 5});
  zone.Attach<BoxVolume>(Vector3{4, 4, 1}).isTrigger = true;
  SceneObject& ball = Projectile(t.world(), "ball", {0, 0, 0}, {0, 0, 10}, 0.2f);
  t.Frames(60);
  // One second at speed 10 gives the full distance, so the zone took away no speed.
  EXPECT_NEAR(ball.transform().position().z, 10, 0.05f);
  EXPECT_EQ(ball.FindComponent<HitLog>()->Count("zone"), 1);
  // The ray is 6 long and the zone's near face is at 4.5, within reach, but default options skip
  // triggers. The ball has flown on to z 10 and cannot be the hit.
  EXPECT_FALSE(Physics(t).CastRay({0, 0, 0}, {0, 0, 1}, 6).has_value());
}

// --- Casts ------------------------------------------------------------------------------

struct CastCase {
  // Distance is measured from the start point. Distance and normal are not looked at when no hit
  // is expected.
  const char* name;
  Vector3 from, to;
  QueryOptions options;
  const char* expected;  // null: no hit
  float distance;
  Vector3 normal;
  friend void PrintTo(const CastCase& c, std::ostream* os) { *os << c.name; }
};

class Cast : public testing::TestWithParam<CastCase> {
 protected:
  // A box without a given size is a unit cube, so the near faces lie at 7.5, 4.5 and 2.5. The mist
  // in front of them all starts at z 0.75 and is a trigger, so a default query must pass through
  // it.
  Cast() {
    // Created far to near, so the nearest is not the first one registered.
    Box("far", 8, 2);
    Box("middle", 5, 1);
    Box("near", 3, 0);
    Place(t.world(), "mist", {0, 0, 1}).Attach<BoxVolume>(Vector3{1, 1, 0.5f}).isTrigger = true;
  }
  void Box(const std::string& name, float z, int layer) {
    Place(t.world(), name, {0, 0, z}).Attach<BoxVolume>().layer = layer;
  }
  // Built anew for each test together with the boxes, so a test may move or disable them freely.
  test::TestDevice t;
};

TEST_P(Cast, LinecastReturnsTheNearestAcceptedHit) {
  const CastCase& c = GetParam();
  // No frame has run since the boxes were made; a query must find them regardless.
  const std::optional<RayHit> hit = Physics(t).CastSegment(c.from, c.to, c.options);
  if (!c.expected) {
    // The streamed name dereferences the optional, which is fine here because the message is
    // evaluated only when the check fails, that is, when there is a hit.
    EXPECT_FALSE(hit.has_value()) << hit->sceneObject().name();
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->sceneObject().name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  ExpectNear(hit->point, c.from + (c.to - c.from).normalized() * c.distance, 1e-3f);
  ExpectNear(hit->normal, c.normal, 1e-3f);
}

// Each expected distance runs from the start to the face that is met. From z 20 backwards the far
// box ends at 8.5, giving 11.5. The mask ~1u clears bit 0 and so drops layer 0, the near box,
// while 1u << 2 keeps layer 2 alone. A ray starting at z 3, inside the near box, does not report
// that box and meets the middle one after 1.5. The short segment ends at 2.4, just before the face
// at 2.5.
INSTANTIATE_TEST_SUITE_P(
    Physics, Cast,
    testing::Values(CastCase{"nearest", {0, 0, 0}, {0, 0, 20}, {}, "near", 2.5f, {0, 0, -1}},
                    CastCase{"from_behind", {0, 0, 20}, {0, 0, 0}, {}, "far", 11.5f, {0, 0, 1}},
                    CastCase{"short_of_everything", {0, 0, 0}, {0, 0, 2.4f}, {}, nullptr, 0, {}},
                    CastCase{"sideways_past", {2, 0, 0}, {2, 0, 20}, {}, nullptr, 0, {}},
                    CastCase{"layer_mask", {0, 0, 0}, {0, 0, 20}, {.layerMask = ~1u}, "middle", 4.5f, {0, 0, -1}},
                    CastCase{"only_far_layer", {0, 0, 0}, {0, 0, 20}, {.layerMask = 1u << 2}, "far", 7.5f, {0, 0, -1}},
                    CastCase{
                        "triggers_when_asked", {0, 0, 0}, {0, 0, 20}, {.hitTriggers = true}, "mist", 0.75f, {0, 0, -1}},
                    CastCase{"from_inside_a_volume", {0, 0, 3}, {0, 0, 20}, {}, "middle", 1.5f, {0, 0, -1}},
                    CastCase{"slanted_onto_a_side", {-3, 0, 3}, {0, 0, 3}, {}, "near", 2.5f, {-1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cast, IgnoresTheShootersOwnVolumesAndChildren) {
  SceneObject& shooter = Place(t.world(), "shooter", {0, 0, 0});
  shooter.Attach<CapsuleVolume>();
  Place(t.world(), "gun", {0, 0, 0.6f}).transform().SetParent(&shooter.transform());
  t.world().Find("gun")->Attach<BoxVolume>(Vector3{0.2f, 0.2f, 0.5f});

  QueryOptions own;
  own.ignore = &shooter;
  // Starts at z -2, outside the shooter, since a volume around the start would be skipped anyway
  // and would prove nothing about the option. The gun is left out as well, although only its
  // parent is named.
  auto hit = Physics(t).CastRay({0, 0, -2}, {0, 0, 1}, 50, own);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->sceneObject().name(), "near");
  // The same ray without options stops at the shooter, which shows that the option made the
  // difference above.
  hit = Physics(t).CastRay({0, 0, -2}, {0, 0, 1}, 50);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->sceneObject().name(), "shooter");
}

TEST_F(Cast, SeesVolumesAsTheyAreNowEnabledMovedAndResized) {
  SceneObject& near = *t.world().Find("near");
  near.FindComponent<BoxVolume>()->SetEnabled(false);
  EXPECT_EQ(Physics(t).CastSegment({0, 0, 0}, {0, 0, 20})->sceneObject().name(), "middle");
  near.FindComponent<BoxVolume>()->SetEnabled(true);
  EXPECT_EQ(Physics(t).CastSegment({0, 0, 0}, {0, 0, 20})->sceneObject().name(), "near");

  // Moved and made larger by code: seen after the next step.
  near.transform().SetPosition({0, 0, 6.5f});
  // Now reaches from 5.5 to 7.5, behind the middle box's face at 4.5. The query below still
  // answers "near" because it uses the state of the last step, and one frame later it answers
  // "middle".
  near.FindComponent<BoxVolume>()->size = {1, 1, 2};
  EXPECT_EQ(Physics(t).CastSegment({0, 0, 0}, {0, 0, 20})->sceneObject().name(), "near");
  t.Frames(1);
  const auto hit = Physics(t).CastSegment({0, 0, 0}, {0, 0, 20});
  EXPECT_EQ(hit->sceneObject().name(), "middle");
  near.transform().SetPosition({0, 0, 1});
  // Takes in the move without running a frame. The depth of 2 puts the near face at z 0, hence a
  // distance of 5 from z -5; the former depth of 1 would have given 5.5.
  Physics(t).SyncTransforms();
  EXPECT_NEAR(Physics(t).CastSegment({0, 0, -5}, {0, 0, 20})->distance, 5, 1e-3f);
}

// Each primitive, turned and scaled by its object, hit from outside.
TEST(CastShapes, HitEveryPrimitiveWhereItsSurfaceIs) {
  test::TestDevice t;
  World& w = t.world();
  struct Case {
    const char* name;
    Vector3 from, direction;
    float distance;
    Vector3 normal;
  };
  // The targets stand 10 apart along x so that each ray can meet just the one named in its case.
  SceneObject& ball = Place(w, "ball", {0, 0, 10});
  ball.Attach<SphereVolume>(1.0f);
  SceneObject& upright = Place(w, "upright", {10, 0, 10});
  // Height is measured tip to tip, caps included: 3 reaches 1.5 from the centre, of which the
  // straight part is 1. That is why the ray at x 20.9 on the lying capsule, 0.9 from its centre,
  // still gets a plain side normal.
  upright.Attach<CapsuleVolume>(0.5f, 3.0f);
  SceneObject& lying = Place(w, "lying", {20, 0, 10});
  lying.Attach<CapsuleVolume>(0.5f, 3.0f, Vector3{}, Axis::X);
  SceneObject& turned = Place(w, "turned", {30, 0, 10});
  // Turned by 45 degrees, the corner of the 2 by 2 box points at -z and lies the square root of 2
  // before the centre. At x 30.3 the face has receded by another 0.3, which gives 10 - 1.414 +
  // 0.3, about 8.886.
  turned.transform().SetEulerAngles({0, 45, 0});
  turned.Attach<BoxVolume>(Vector3{2, 2, 2});
  SceneObject& scaled = Place(w, "scaled", {40, 0, 10});
  // The scale applies to the offset as well as to the size. The centre moves by 0.5 * 3 to z 11.5
  // and the depth becomes 3, so the near face is at 10; the width of 2 puts the left face at x 39.
  scaled.transform().SetLocalScale({2, 1, 3});
  scaled.Attach<BoxVolume>(Vector3{1, 1, 1}, Vector3{0, 0, 0.5f});

  const float diag = std::sqrt(2.0f);
  const Case cases[] = {
      {"ball", {0, 0, 0}, {0, 0, 1}, 9, {0, 0, -1}},
      {"ball", {0, 5, 10}, {0, -1, 0}, 4, {0, 1, 0}},
      {"upright", {10, 0, 0}, {0, 0, 1}, 9.5f, {0, 0, -1}},                                // the side
      {"upright", {10, 5, 10}, {0, -1, 0}, 3.5f, {0, 1, 0}},                               // the top cap
      {"lying", {15, 0, 10}, {1, 0, 0}, 3.5f, {-1, 0, 0}},                                 // an end cap
      {"lying", {20.9f, 0, 0}, {0, 0, 1}, 9.5f, {0, 0, -1}},                               // the side, near the end
      {"turned", {30.3f, 0, 0}, {0, 0, 1}, 10.3f - diag, Vector3{1, 0, -1}.normalized()},  // a corner faces -z
      {"scaled", {40, 0, 0}, {0, 0, 1}, 10, {0, 0, -1}},  // centre moved by the scale too
      {"scaled", {38, 0, 11}, {1, 0, 0}, 1, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = Physics(t).CastRay(c.from, c.direction, 50);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->sceneObject().name(), c.name);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    ExpectNear(hit->normal, c.normal, 1e-3f);
  }
  EXPECT_FALSE(Physics(t).CastRay({20, 0.6f, 0}, {0, 0, 1}, 50).has_value()) << "just over the lying capsule";
}

// --- Bodies -----------------------------------------------------------------------------

TEST(Body, FallsOntoTheGroundAndRestsThereWithOneContact) {
  test::TestDevice t;
  SceneObject& ground = Place(t.world(), "ground", {0, -0.5f, 0});
  ground.Attach<BoxVolume>(Vector3{20, 1, 20});
  SceneObject& ball = Place(t.world(), "ball", {0, 5, 0});
  ball.Attach<SphereVolume>(0.5f);
  auto& body = ball.Attach<PhysicsBody>();
  auto& log = ball.Attach<HitLog>();

  t.Frames(30);
  // After half a second of falling, to show that gravity acts before the resting state is checked.
  EXPECT_LT(body.velocity().y, -3.0f);
  EXPECT_LT(ball.transform().position().y, 5.0f);
  t.Frames(150);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(body.velocity().magnitude(), 0, 0.05f);
  // The ball lies on the ground for many frames, so a single entry shows that a contact is
  // reported when it begins and not for each step that it lasts.
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].other, "ground");
  ExpectNear(log.entries[0].normal, {0, 1, 0}, 1e-3f);
}

TEST(Body, WithTwoVolumesTellsWhichOneTouched) {
  test::TestDevice t;
  SceneObject& ground = Place(t.world(), "ground", {0, -0.5f, 0});
  ground.Attach<BoxVolume>(Vector3{20, 1, 20});
  auto& groundLog = ground.Attach<HitLog>();
  // A crate with a ball hanging below it.
  SceneObject& crate = Place(t.world(), "crate", {0, 3, 0});
  crate.Attach<BoxVolume>(Vector3{1, 1, 1});
  auto& ball = crate.Attach<SphereVolume>(0.3f, Vector3{0, -1, 0});
  // Without this the crate could tip over on the ball, and the box might touch the ground too.
  crate.Attach<PhysicsBody>().freezeRotation = true;
  auto& log = crate.Attach<HitLog>();

  // Both rays are cast before any frame, with the crate still at y 3. The first comes down on the
  // box's top at 3.5. The second runs at y 2, under the box's bottom at 2.5 and straight at the
  // centre of the ball.
  const auto down = Physics(t).CastRay({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->collider->shape(), ColliderShape::Box);
  const auto below = Physics(t).CastRay({0, 2, -3}, {0, 0, 1}, 20);
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(below->collider, &ball);

  t.Frames(120);
  // The ball's lowest point is 1 + 0.3 below the crate's origin, so the crate rests at 1.3 with
  // the box's bottom at 0.8, clear of the ground.
  EXPECT_NEAR(crate.transform().position().y, 1.3f, 0.05f);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].ours, &ball);
  ASSERT_EQ(groundLog.entries.size(), 1u);
  EXPECT_EQ(groundLog.entries[0].shape, ColliderShape::Sphere);
}

TEST(Body, KeepsItsVelocityWithoutGravityAndHoldsStillWhenTimeStops) {
  test::TestDevice t;
  SceneObject& o = Projectile(t.world(), "drone", {0, 3, 0}, {2, 0, 0}, 0.5f);
  t.Frames(60);
  ExpectNear(o.transform().position(), {2, 3, 0}, 0.02f);
  // Stopped time must hold the body in place without clearing its velocity, or it would stand
  // still once time ran again.
  t.device->time().timeScale = 0;
  t.Frames(60);
  ExpectNear(o.transform().position(), {2, 3, 0}, 0.02f);
  ExpectNear(o.FindComponent<PhysicsBody>()->velocity(), {2, 0, 0}, 1e-4f);
}

TEST(Body, VelocitySetWhileBuildingAndPlacesSetByCodeAreKept) {
  test::TestDevice t;
  SceneObject* o = nullptr;
  {
    // Ends with this block, so the velocity is set while the build is open and the frames run
    // after it has closed. The pointer is declared outside to outlive the block.
    World::Build build(t.world());
    o = &Projectile(t.world(), "knife", {0, 0, 0}, {0, 0, 5}, 0.1f);
  }
  t.Frames(60);
  ExpectNear(o->transform().position(), {0, 0, 5}, 0.02f);
  // Code puts it elsewhere (and turns it): it flies on from there.
  o->transform().SetPosition({10, 0, 0});
  // Velocity belongs to the world and not to the object's facing. After the turn the knife still
  // flies along +z and ends at z 5, instead of moving along x.
  o->transform().SetEulerAngles({0, 90, 0});
  t.Frames(60);
  ExpectNear(o->transform().position(), {10, 0, 5}, 0.02f);
}

TEST(Body, CapsuleChangesTakeEffectAtTheNextStep) {
  test::TestDevice t;
  // A crouching player: code shortens the capsule and lowers its centre.
  SceneObject& player = Place(t.world(), "player", {0, 0, 0});
  auto& capsule = player.Attach<CapsuleVolume>(0.3f, 1.7f, Vector3{0, 0.85f, 0});
  // Casts afresh at each call, at height 1.5. The standing capsule reaches 1.7 and is hit; the
  // crouched one ends at 0.6 + 0.61 = 1.21 and is missed.
  auto overHead = [&] { return Physics(t).CastRay({0, 1.5f, -5}, {0, 0, 1}, 10).has_value(); };
  EXPECT_TRUE(overHead());
  capsule.height = 1.22f;
  capsule.center = {0, 0.6f, 0};
  t.Frames(1);
  EXPECT_FALSE(overHead());
}

// --- Camera -----------------------------------------------------------------------------

// A capsule walker on the ground, moved by code, before a wall whose near face is at z 4.5.
TEST(Slide, FixedSolidVolumesStopAMoveAndTheRestGoesAlongThem) {
  struct Case {
    const char* name;
    Vector3 motion;
    const char* inTheWay;  // "", "trigger", "body", "own" (a volume of the walker's)
    Vector3 expected;
  };
  // Comes to 4.19. The slanted case loses just its z part to this limit and keeps all of its x
  // motion.
  constexpr float kStop = 4.5f - 0.3f - 0.01f;  // the wall, less the radius and the skin
  const Case cases[] = {
      {"along the ground it stands on", {3, 0, 0}, "", {3, 0, 0}},
      {"into the wall", {0, 0, 10}, "", {0, 0, kStop}},
      {"slanted into the wall slides along it", {4, 0, 10}, "", {4, 0, kStop}},
      {"away from the wall", {0, 0, -2}, "", {0, 0, -2}},
      {"through a trigger", {-3, 0, 0}, "trigger", {-3, 0, 0}},
      {"past a dynamic body", {-3, 0, 0}, "body", {-3, 0, 0}},
      {"through its own volume", {-3, 0, 0}, "own", {-3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case keeps one case's obstacle out of the next.
    test::TestDevice t;
    World& w = t.world();
    Place(w, "Ground", {0, -0.5f, 0}).Attach<BoxVolume>(Vector3{100, 1, 100});
    Place(w, "Wall", {0, 2, 5}).Attach<BoxVolume>(Vector3{100, 4, 1});
    SceneObject& walker = Place(w, "Walker", {0, 0, 0});
    const auto& capsule = walker.Attach<CapsuleVolume>(0.3f, 1.7f, Vector3{0, 0.85f, 0});
    // As a std::string, the comparisons below are by text and not by pointer.
    const std::string in = c.inTheWay;
    // Each obstacle is a unit cube over x -2 to -1, right across the path from 0 to -3, so
    // ignoring it is the one way to get the full motion.
    if (in == "trigger") Place(w, "Trigger", {-1.5f, 1, 0}).Attach<BoxVolume>().isTrigger = true;
    if (in == "body") {
      SceneObject& b = Place(w, "Crate", {-1.5f, 1, 0});
      b.Attach<BoxVolume>();
      // Without gravity it stays in the path during the frame that runs before the query.
      b.Attach<PhysicsBody>().useGravity = false;
    }
    if (in == "own") Place(w, "Shield", {-1.5f, 1, 0}).transform().SetParent(&walker.transform(), true);
    if (in == "own") w.Find("Shield")->Attach<BoxVolume>();
    t.Frames(1);
    QueryOptions options;
    options.ignore = &walker;
    // The result is a displacement, not a position; the two agree here because the walker stands
    // at the origin.
    const Vector3 allowed = PhysicsWorld::Current().SlideMotion(capsule, c.motion, options);
    EXPECT_NEAR(allowed.x, c.expected.x, 0.01f);  // the skin is kept along the motion
    EXPECT_NEAR(allowed.y, c.expected.y, 0.01f);
    EXPECT_NEAR(allowed.z, c.expected.z, 0.01f);
  }
}

TEST(CameraRay, GoesFromTheNearPlaneThroughTheViewportPoint) {
  test::TestDevice t;
  SceneObject& o = Place(t.world(), "camera", {1, 2, 3});
  auto& cam = o.Attach<Camera>();
  // The angle spans the view's height: 90 degrees gives a half height of 1 at distance 1, and the
  // aspect of 2 a half width of 2. Viewport corner (0, 0) therefore points along (-2, -1, 1), and
  // the middle of the right edge along (2, 0, 1).
  cam.fieldOfView = 90;
  cam.aspect = 2;
  cam.nearClipPlane = 0.5f;
  struct Case {
    Vector3 viewport, direction;
  };
  const Case cases[] = {{{0.5f, 0.5f, 0}, {0, 0, 1}},
                        {{0.5f, 1, 0}, Vector3{0, 1, 1}.normalized()},
                        {{1, 0.5f, 0}, Vector3{2, 0, 1}.normalized()},
                        {{0, 0, 0}, Vector3{-2, -1, 1}.normalized()}};
  for (const Case& c : cases) {
    const Ray r = cam.RayThroughViewport(c.viewport);
    ExpectNear(r.direction, c.direction, 1e-4f);
    // Measures along the view axis, because the near plane is flat: the start of a slanted ray is
    // more than 0.5 from the camera but still 0.5 deep.
    EXPECT_NEAR(Dot(r.origin - Vector3{1, 2, 3}, {0, 0, 1}), 0.5f, 1e-4f);
  }
  // No frame runs after the turn, so the ray must be worked out from the transform as it is at the
  // call.
  o.transform().SetRotation(Quaternion::Facing({1, 0, 0}));
  ExpectNear(cam.RayThroughViewport({0.5f, 0.5f, 0}).direction, {1, 0, 0}, 1e-4f);
}

}  // namespace
}  // namespace brakmoor
