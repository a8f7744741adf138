// What the player sees of aiming and being hit: the crosshair where the shot lands, the hit
// markers, the hurt edges and low-health warning, the reload bar, and the body after a death.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "combat/arena_fixture.h"
#include "combat/enemies/enemy_health.h"
#include "combat/player/camera_script.h"
#include "combat/player/crosshair.h"
#include "combat/player/hit_marker.h"
#include "combat/player/hurt_indicator.h"
#include "combat/player/player_health.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/render/rendering.h"
#include "platform/ui/ui_rect.h"
#include "bot/launch.h"

namespace brakmoor {
namespace {

using test::ArenaDevice;

// The first object a bullet met.
class ContactRecorder : public Component {
 public:
  // One pointer shared by the recorders on all objects. It outlives each arena, so it has to be
  // cleared before a case, or it would hold an object of the last world and end the wait for the
  // new bullet at once.
  static inline const SceneObject* met = nullptr;

 protected:
  void OnContact(const Contact&) override {
    // Only the first contact is kept; later ones, such as a bullet touching something else
    // afterwards, must not replace it.
    if (!met) met = &sceneObject();
  }
};

// How far `p` is from the line through `a` and `b`.
float OffLine(Vector3 p, Vector3 a, Vector3 b) {
  // With `d` at length 1, the dot product is how far `p` lies along the line, and taking that part
  // away leaves the sideways rest. For a = (0,0,0), b = (10,0,0) and p = (3,4,0) the part along is
  // 3, the rest (0,4,0), the result 4. `a` and `b` must differ, or there is no direction.
  const Vector3 d = (b - a).normalized();
  const Vector3 w = p - a;
  return (w - d * Dot(w, d)).magnitude();
}

Crosshair& CrosshairOf(ArenaDevice& a) { return *a.Ui("Crosshair").FindComponent<Crosshair>(); }
Camera& CameraOf(ArenaDevice& a) { return *a.world().FindTagged("MainCamera")->FindComponent<Camera>(); }

SceneObject& Crate(ArenaDevice& a, Vector3 at) {
  SceneObject& o = a.world().CreateObject("Crate");
  o.transform().SetPosition(at);
  o.Attach<BoxVolume>(Vector3{1.5f, 3, 1.5f});
  return o;
}

// Yaw turns the whole player, while pitch goes to the camera script alone. `rotationY` holds that
// pitch in degrees, and a positive value looks down. The two frames let camera and crosshair
// follow before a test reads the aim.
void Pose(ArenaDevice& a, float yaw, float pitch) {
  a.player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  a.world().FindTagged("MainCamera")->FindComponent<CameraScript>()->rotationY = pitch;
  a.Frames(2);
}

TEST(Crosshair, MarksWhereTheShotFiredThatFrameLands) {
  struct Case {
    const char* what;
    float yaw, pitch;
    std::optional<Vector3> crate;  // something close in front, where the muzzle's offset shows most
  };
  const Case cases[] = {
      {"the cover ahead", 0, 4, {}},
      {"the ground, looking down", 0, 22, {}},
      {"a far wall, turned", 35, -3, {}},
      {"the side wall", 90, 5, {}},
      {"a wall behind, looking up", 180, -5, {}},
      {"a crate close by", 270, 0, Vector3{-2.5f, 1.5f, 0}},
      {"a crate close by, looking down", 270, 15, Vector3{-2.2f, 1.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new arena for each case, so no bullet or crate of an earlier one can stand in the line of
    // fire.
    ArenaDevice a;
    // The crate has to be there before the recorders are handed out below, or a bullet stopping at
    // it would go unnoticed.
    if (c.crate) Crate(a, *c.crate);
    // An object may carry several colliders; the check inside keeps it to one recorder.
    for (Collider* v : a.world().FindAllInWorld<Collider>())
      if (!v->sceneObject().FindComponent<ContactRecorder>()) v->sceneObject().Attach<ContactRecorder>();
    ContactRecorder::met = nullptr;
    Pose(a, c.yaw, c.pitch);
    // Taken as a copy before the shot, since the crosshair goes on updating in the frames that
    // follow.
    const Crosshair::Aim aim = CrosshairOf(a).aim();
    ASSERT_TRUE(aim.meets);
    // The crosshair's place in the view is that point's.
    const Ray through = CameraOf(a).RayThroughViewport({aim.viewport.x, aim.viewport.y, 0});
    EXPECT_LT(OffLine(aim.point, through.origin, through.origin + through.direction), 0.02f);

    // The shot fired next flies through that point and stops at what is there.
    PlayerAttack& attack = a.Get<PlayerAttack>();
    // The trigger is down for a single frame, and the bullet is looked up straight after it.
    // Waiting longer would let the bullet reach something and lose the flight direction it was
    // fired with.
    attack.BulletPressedDown();
    a.Frames(1);
    attack.BulletPressedUp();
    // Where the bullet is and how it flies at its first frame, before it can touch anything.
    SceneObject* bullet = a.world().Find(kPlayerBulletTemplate);
    ASSERT_NE(bullet, nullptr);
    const Vector3 start = bullet->transform().position();
    const Vector3 heading = bullet->FindComponent<PhysicsBody>()->velocity().normalized();
    // At most 120 frames, so a bullet that meets nothing fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 120 && !ContactRecorder::met; ++i) a.Frames(1);
    ASSERT_TRUE(ContactRecorder::met) << "the shot met nothing";
    EXPECT_LT(OffLine(aim.point, start, start + heading), 0.01f);
    // The ray starts where the bullet does, close to the player, so the player's own colliders are
    // left out of it.
    QueryOptions options;
    options.ignore = a.player;
    // A second opinion on the flight that owes nothing to the crosshair: what the ray finds first
    // along the bullet's real path must be what the bullet met.
    const auto first = a.t.device->Subsystem<PhysicsWorld>().CastRay(start, heading, 400, options);
    ASSERT_TRUE(first);
    EXPECT_EQ(&first->sceneObject(), ContactRecorder::met);
    // Lying on the line of flight is not enough, as a point short of the wall or behind it would
    // lie there too. This also pins the distance.
    EXPECT_NEAR((first->point - aim.point).magnitude(), 0, 0.05f);
    // And the picture of the crosshair is centred there.
    ScreenRect r;
    ASSERT_TRUE(ScreenRectOf(a.Ui("Crosshair"), &r));
    // The rectangle is in pixels of a 1920 by 1080 screen and the aim in fractions of the view, so
    // a centre at x = 960 compares as 0.5.
    EXPECT_NEAR(r.center().x / 1920, aim.viewport.x, 1e-3);
    EXPECT_NEAR(r.center().y / 1080, aim.viewport.y, 1e-3);
  }
}

TEST(Crosshair, TurnsRedOnlyWhileTheShotWouldMeetAnEnemy) {
  ArenaDevice a;
  Pose(a, 90, 0);
  // Read while no enemy exists, as the colour to return to at the end.
  const Color white = a.Ui("Crosshair").FindComponent<Image>()->color;
  EXPECT_FALSE(CrosshairOf(a).aim().onTarget);
  // An enemy on the line, then one just beside it.
  SceneObject& enemy = a.world().CreateObject("Enemy");
  enemy.SetTag("Enemy");
  enemy.Attach<CapsuleVolume>(0.35f, 1.5f, Vector3{0, 0.75f, 0});
  const Vector3 at = CrosshairOf(a).aim().point;
  // The player faces +X here, so 6 less in x than the wall point puts the enemy between player and
  // wall, on the line of the shot. The height is set to 0 so that it stands on the ground.
  enemy.transform().SetPosition({at.x - 6, 0, at.z});
  a.Frames(2);
  EXPECT_TRUE(CrosshairOf(a).aim().onTarget);
  const Color red = a.Ui("Crosshair").FindComponent<Image>()->color;
  // Compares the channels with each other, so the exact shade may change without breaking the
  // test.
  EXPECT_GT(red.r, 2 * red.g);
  // 1.2 to the side is well clear of the capsule's 0.35, so the line passes it and meets the wall
  // again.
  enemy.transform().SetPosition({at.x - 6, 0, at.z + 1.2f});
  a.Frames(2);
  EXPECT_FALSE(CrosshairOf(a).aim().onTarget);
  EXPECT_EQ(a.Ui("Crosshair").FindComponent<Image>()->color.g, white.g);
}

TEST(HitMarker, EachCountedHitRaisesItsOwnMarkerOnce) {
  struct Case {
    const char* what;
    float damage;
    const char* kind;
    HitKind raised;
    const char* sound;
  };
  // Against 100 health, 10 leaves the enemy alive even as a headshot. The last case kills with 60,
  // which works only because a headshot takes more than its plain number, and then the kill marker
  // must win over the headshot one.
  const Case cases[] = {
      {"a body hit", 10, "non-headshot", HitKind::Hit, "HitMarker"},
      {"a knife", 10, "knife", HitKind::Hit, "HitMarker"},
      {"a headshot", 10, "headshot", HitKind::Headshot, "HeadshotMarker"},
      {"a kill", 200, "non-headshot", HitKind::Kill, "KillMarker"},
      {"a killing headshot", 60, "headshot", HitKind::Kill, "KillMarker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaDevice a;
    SceneObject& enemy = a.world().CreateObject("Enemy");
    enemy.SetTag("Enemy");
    EnemyHealth& health = enemy.Attach<EnemyHealth>();
    health.Health = 100;
    a.Frames(1);
    HitMarker& marker = *a.Ui("Crosshair").FindComponent<HitMarker>();
    health.TakeDamage(c.damage, c.kind);
    // One counter for each kind, compared as a whole, so a kill that also counted as a plain hit
    // would fail.
    std::array<int, 3> expected{};
    expected[static_cast<std::size_t>(c.raised)] = 1;
    EXPECT_EQ(marker.raised, expected);
    EXPECT_TRUE(a.Ui("Crosshair/HitMarker").activeInScene());
    EXPECT_EQ(marker.shownKind(), c.raised);
    const std::deque<PlayedSound>& played = a.Ui("Crosshair").FindComponent<SoundSource>()->history();
    // Exactly one sound: a headshot or kill plays its own clip instead of adding it to the plain
    // one.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, c.sound);
    // Gone after a moment; a dead enemy counts nothing more.
    a.Seconds(0.6);
    EXPECT_FALSE(a.Ui("Crosshair/HitMarker").activeInScene());
    if (c.raised == HitKind::Kill) {
      health.TakeDamage(c.damage, c.kind);
      EXPECT_EQ(marker.raised, expected);
    }
  }
}

TEST(HurtIndicator, TheEdgeTowardTheShooterFlashesAndFades) {
  using E = HurtIndicator::Edge;
  struct Case {
    const char* what;
    Vector3 from;  // as the player faces +Z
    E strongest;
  };
  const Case cases[] = {
      {"ahead", {0, 1, 30}, E::Top},
      {"behind", {0, 1, -30}, E::Bottom},
      {"to the right", {30, 1, 0}, E::Right},
      {"to the left", {-30, 1, 2}, E::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaDevice a;
    // Facing +Z makes the world positions in the table read directly as ahead, behind, right and
    // left.
    Pose(a, 0, 0);
    PlayerHealth& health = a.Get<PlayerHealth>();
    HurtIndicator& hurt = *a.player->transform().Find("HurtUI")->sceneObject().FindComponent<HurtIndicator>();
    health.TakeDamageFrom(10, c.from);
    a.Frames(1);
    for (E e : {E::Top, E::Bottom, E::Left, E::Right}) {
      // A frame of fading has passed, so the strong edge is not held to full strength. The others
      // may take a small share, as when the shot from the left comes from slightly ahead (2
      // against 30).
      if (e == c.strongest) EXPECT_GT(hurt.HitStrength(e), 0.8f);
      else EXPECT_LT(hurt.HitStrength(e), 0.2f) << e;
    }
    EXPECT_FALSE(hurt.warningShown());
    a.Seconds(HurtIndicator::kFadeSeconds + 0.1);
    EXPECT_EQ(hurt.HitStrength(c.strongest), 0);
  }
}

TEST(HurtIndicator, LowHealthWarnsUntilHealedAndNotOnceDead) {
  // One medicine in stock, so that the tap on the button further down has something to use.
  ArenaDevice a([](GameManager& hub) { hub.MedAmount = 1; });
  PlayerHealth& health = a.Get<PlayerHealth>();
  HurtIndicator& hurt = *a.player->transform().Find("HurtUI")->sceneObject().FindComponent<HurtIndicator>();
  SceneObject& warning = a.player->transform().Find("HurtUI/LowHealth")->sceneObject();
  // Leaves 35 of 100, still without a warning; the next hit brings 25 and the warning. The limit
  // therefore lies between the two.
  health.TakeDamage(65);
  a.Frames(1);
  EXPECT_FALSE(warning.activeInScene());
  health.TakeDamage(10);  // 25 left
  a.Frames(1);
  EXPECT_TRUE(hurt.warningShown());
  EXPECT_TRUE(warning.activeInScene());
  a.Tap("MedicineButton");
  EXPECT_FALSE(warning.activeInScene());
  // The medicine must have lifted health above 80 for this hit to wound and not kill, which the
  // warning coming back confirms.
  health.TakeDamage(80);  // 15 left
  a.Frames(1);
  EXPECT_TRUE(warning.activeInScene());
  // More than is left, so the player dies. Health is then at its lowest, yet the warning has to
  // go.
  health.TakeDamage(50);
  a.Frames(1);
  EXPECT_FALSE(warning.activeInScene());
}

TEST(ReloadIndicator, ShowsWhileTheRifleReloadsAndFills) {
  // Three rounds are gone within half a second of firing, so the reload starts by itself early in
  // the test. The waits below depend on it: the reload must be running at 0.5 s, still filling at
  // 1.5 s and over at 3 s.
  ArenaDevice a([](GameManager& hub) { hub.ak101.clipSize = 3; });
  SceneObject& reloading = a.Ui("Reloading");
  Image& fill = *a.Ui("Reloading/Track/Fill").FindComponent<Image>();
  EXPECT_FALSE(reloading.activeInScene());
  a.Press("FireButton");
  a.Seconds(0.5);
  ASSERT_TRUE(a.Get<PlayerAttack>().isReloading);
  EXPECT_TRUE(reloading.activeInScene());
  const float early = fill.fillAmount;
  a.Seconds(1);
  EXPECT_GT(fill.fillAmount, early + 0.3f);
  a.Seconds(1.5);
  EXPECT_FALSE(a.Get<PlayerAttack>().isReloading);
  EXPECT_FALSE(reloading.activeInScene());
}

TEST(Death, TheBodyFallsWithItsRifleAndStaysWhileTheCameraDrawsBack) {
  ArenaDevice a;
  Pose(a, 0, 0);
  Rendering& rendering = a.t.device->Subsystem<Rendering>();
  // Kept from before the death, so both counts of items below look around the same spot.
  const Vector3 feet = a.player->transform().position();
  // What is drawn of the character and what it carries: small items about its feet.
  auto items = [&] {
    // Draws a new frame first; otherwise the list would describe the scene as it was last drawn.
    rendering.Present();
    std::vector<Vector3> near;
    for (const MeshItem& m : rendering.lastFrame().meshes) {
      const Vector3 at = m.model.ToWorldPoint({0, 0, 0});
      // From a unit mesh's centre to its corner, in world size. A cube of side 1 gives about 0.87
      // and is kept, while floors and walls come out larger and drop away.
      const Vector3 extent = m.model.ToWorldPoint({0.5f, 0.5f, 0.5f}) - at;
      if (extent.magnitude() < 1 && std::hypot(at.x - feet.x, at.z - feet.z) < 2.5f) near.push_back(at);
    }
    return near;
  };
  const float standingCamera = (CameraOf(a).transform().position() - feet).magnitude();
  const std::vector<Vector3> standing = items();
  const auto highest = [](const std::vector<Vector3>& v) {
    // An empty list gives -1. That fails the standing check, but would pass the lying one, which
    // is why the number of items is compared too.
    float y = -1;
    for (const Vector3& p : v) y = std::max(y, p.y);
    return y;
  };
  ASSERT_GT(highest(standing), 1.3f);

  a.Get<PlayerHealth>().TakeDamage(200);
  a.Seconds(2);
  const std::vector<Vector3> lying = items();
  EXPECT_EQ(lying.size(), standing.size()) << "all of it is still drawn";
  EXPECT_LT(highest(lying), 0.8f) << "the rifle lies with the body";
  const Vector3 eye = CameraOf(a).transform().position();
  EXPECT_GT((eye - feet).magnitude(), standingCamera + 2);
  // The body, behind the feet where it fell, is in view below the centre.
  const Vector3 body = CameraOf(a).WorldToViewport(feet - a.player->transform().forward() * 0.9f);
  EXPECT_GT(body.z, 0);
  EXPECT_GT(body.x, 0.2f);
  EXPECT_LT(body.x, 0.8f);
  EXPECT_GT(body.y, 0.05f);
  EXPECT_LT(body.y, 0.5f);
}

// A level's enemy under the red crosshair takes the shot: a fast bullet turned away a hair's
// breadth off the enemy's body counts as a hit too.
TEST(Crosshair, RedOnALevelsEnemyMeansTheShotHitsIt) {
  test::TestDevice t(test::GameCatalog());
  test::LaunchFresh(t, "Level1.1");
  SceneObject* player = t.world().FindTagged("Player");
  EnemyHealth* nearest = nullptr;
  float best = 1e9f;
  for (EnemyHealth* e : t.world().FindAllInWorld<EnemyHealth>())
    if (const float d = (e->transform().position() - player->transform().position()).magnitude(); d < best)
      best = d, nearest = e;
  ASSERT_NE(nearest, nullptr);
  Crosshair& c = *player->FindComponentBelow<Crosshair>();
  auto& camera = *player->FindComponentBelow<CameraScript>();
  // Steers the aim a step each frame, because the crosshair's point is known only after a frame
  // has run and the enemy may have moved meanwhile. It gives up after 40 frames.
  for (int i = 0; i < 40 && !c.aim().onTarget; ++i) {
    const Vector3 chest = nearest->transform().position() + Vector3{0, 1.1f, 0};
    const Vector3 to = chest - player->transform().position();
    // The heading is measured from +Z, hence x before z, and 57.2958 turns radians into degrees:
    // an enemy straight along +X gives 90.
    player->transform().SetRotation(Quaternion::Euler(0, std::atan2(to.x, to.z) * 57.2958f, 0));
    // An aim point above the chest raises the pitch, which looks further down. One unit too high
    // turns by 0.5 degrees; five would ask for 2.5 and are held to 1, so the aim does not swing
    // past the target.
    camera.rotationY += std::clamp((c.aim().point.y - chest.y) * 0.5f, -1.0f, 1.0f);
    t.Frames(1);
  }
  ASSERT_TRUE(c.aim().onTarget);
  const float before = nearest->Health;
  player->FindComponent<PlayerAttack>()->BulletPressedDown();
  // The trigger stays down, so more than one bullet may fly; the loop ends at the first loss of
  // health.
  for (int i = 0; i < 60 && nearest->Health == before; ++i) t.Frames(1);
  EXPECT_LT(nearest->Health, before);
  EXPECT_GE(player->FindComponentBelow<HitMarker>()->raised[0] + player->FindComponentBelow<HitMarker>()->raised[1], 1);
}

}  // namespace
}  // namespace brakmoor
