// The player's bullets, knives, grenades, missiles and blasts: damage by kind, the diamond
// bonus per hit, and how long each lives.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "combat/enemy_fixture.h"
#include "combat/projectiles/grenade_initialize.h"
#include "combat/projectiles/knife_initialize.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "scenes/enemy_templates.h"

namespace brakmoor {
namespace {

using test::Range;

// The bullet flies level, so its starting height alone decides between head and body. The head
// doubles the damage of 30, leaving 40 of 100, and pays 25 diamonds; the body leaves 70 and pays
// 10.
TEST(PlayerBullet, DamagesAndPaysByTheVolumeItHits) {
  struct Case {
    const char* target;
    float height;
    float healthAfter;
    int diamonds;
    int headshots;
    int coverHealthAfter;
  };
  const Case cases[] = {
      {"head", 1.65f, 40, 25, 1, 3},
      {"body", 0.75f, 70, 10, 0, 3},
      {"wall", 1.2f, 100, 0, 0, 3},
      {"cover", 1.2f, 100, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Range r;
    const std::string target = c.target;
    EnemyHealth& enemy = r.EnemyDummy({0, 0, 6}, 100);
    if (target == "wall") r.Box("Wall", {0, 1, 4}, {3, 2, 0.5f});
    // Wall and cover stand at z = 4, in front of the enemy at z = 6, so full enemy health in those
    // rows means that they stopped the bullet. In the other rows the cover is out of the way at x
    // = 10.
    SceneObject& cover = r.Cover({target == "cover" ? 0.0f : 10.0f, 1, 4});
    SceneObject& bullet = r.Make(kPlayerBulletTemplate, {0, c.height, 0});
    bullet.FindComponent<PlayerBulletScript>()->LaunchBullet({0, 0, 1}, 30, 70);
    Ref<SceneObject> ref(bullet);
    r.Seconds(0.3);
    EXPECT_FALSE(ref);
    EXPECT_FLOAT_EQ(enemy.Health, c.healthAfter);
    EXPECT_EQ(r.hub->diamondsInTheScene, c.diamonds);
    EXPECT_EQ(r.hub->headShotInTheScene, c.headshots);
    EXPECT_EQ(cover.FindComponent<DestroyProtection>()->health, c.coverHealthAfter);
  }
}

// Camera, spawner and enemy are lined up along +z, so a knife thrown along the view meets the
// enemy at z = 8.
TEST(PlayerKnife, LeavesAlongTheViewAndHitsAnEnemyForFiftyAndForty) {
  Range r;
  EnemyHealth& enemy = r.EnemyDummy({0, 0, 8}, 100);
  std::optional<World::Build> build(r.world());
  SceneObject& camera = r.world().CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.transform().SetPosition({0, 1, -1});
  camera.Attach<Camera>();
  auto& spawner = r.world().CreateObject("KnifeSpawner").Attach<KnifeInitialize>();
  spawner.transform().SetPosition({0, 1, 0});
  spawner.knife = kPlayerKnifeTemplate;
  // Disabled while the scene is built, so that the throw happens at the SetEnabled(true) below,
  // with the camera and the knife template in place.
  spawner.SetEnabled(false);
  build.reset();
  spawner.SetEnabled(true);
  ASSERT_EQ(r.Count(kPlayerKnifeTemplate), 1);
  r.Seconds(0.5);
  EXPECT_EQ(r.Count(kPlayerKnifeTemplate), 0);
  EXPECT_FLOAT_EQ(enemy.Health, 50);
  EXPECT_EQ(r.hub->diamondsInTheScene, 40);
  // The enemy is still alive with 50 health: the mark records a knife hit and does not need a
  // kill.
  EXPECT_TRUE(enemy.knifeKills);
}

// Two lifetimes are timed separately: the blast's 1.5 seconds from the moment it appears, and the
// grenade's five from the throw, which include the flight and the blast.
TEST(PlayerGrenade, IgnoresThePlayerGoesOffAtTheGroundAndStaysItsFiveSeconds) {
  Range r;
  PlayerHealth& player = r.PlayerDummy({0, 0, 0});
  std::optional<World::Build> build(r.world());
  auto& spawner = r.world().CreateObject("GrenadeSpawner").Attach<GrenadeInitialize>();
  spawner.transform().SetPosition({0, 1.2f, 0.1f});  // inside the player's capsule
  spawner.grenade = kPlayerGrenadeTemplate;
  spawner.player = player.sceneObject();
  spawner.SetEnabled(false);
  build.reset();
  spawner.SetEnabled(true);
  Ref<SceneObject> grenade(r.world().Find(kPlayerGrenadeTemplate));
  ASSERT_TRUE(grenade);
  const double thrown = r.now();
  r.Frames(3);
  EXPECT_EQ(r.Count(kPlayerGrenadeBlastTemplate), 0) << "the player does not set it off";
  // Runs frames until the blast appears, for three seconds at the most, so the test need not know
  // the flight time.
  ASSERT_TRUE(r.RunFor([&] { return r.Count(kPlayerGrenadeBlastTemplate) == 1; }, 3)) << "the ground does";
  const double blasted = r.now();
  EXPECT_GT(grenade->transform().position().z, 3) << "thrown forward";
  EXPECT_TRUE(grenade) << "the grenade stays after its blast";
  // The wait is worked out from the recorded moment, not from a fixed sum, so frames already run
  // are not counted twice. It stops 0.05 seconds short of the end, and the next 0.1 go past it.
  r.Seconds(1.5 - (r.now() - blasted) - 0.05);
  EXPECT_EQ(r.Count(kPlayerGrenadeBlastTemplate), 1);
  r.Seconds(0.1);
  EXPECT_EQ(r.Count(kPlayerGrenadeBlastTemplate), 0);
  r.Seconds(5 - (r.now() - thrown) - 0.05);
  EXPECT_TRUE(grenade);
  r.Seconds(0.1);
  EXPECT_FALSE(grenade);
}

TEST(PlayerBlast, EachEnemyVolumeEnteringTakesAHundredAndPays) {
  struct Case {
    const char* blast;
    int diamonds;
    // A pointer to member, so that one loop body can check the grenade mark in one row and the
    // bazooka mark in the other.
    bool EnemyHealth::*mark;
  };
  for (const Case c : {Case{kPlayerGrenadeBlastTemplate, 160, &EnemyHealth::grenadeKills},
                       Case{kPlayerMissileBlastTemplate, 200, &EnemyHealth::bazookaKills}}) {
    SCOPED_TRACE(c.blast);
    Range r;
    // Health of 1000 lets the enemy survive both hits. Head and body enter as separate volumes, so
    // the pay doubles as well: 2 * 80 = 160 for the grenade and 2 * 100 = 200 for the missile.
    EnemyHealth& enemy = r.EnemyDummy({0, 0, 1}, 1000);
    SceneObject& blast = r.Make(c.blast, {0, 1, 0});
    r.Frames(2);
    EXPECT_FLOAT_EQ(enemy.Health, 800) << "head and body, 100 each";
    EXPECT_EQ(r.hub->diamondsInTheScene, c.diamonds);
    EXPECT_TRUE(enemy.*c.mark);
    EXPECT_FALSE(blast.FindComponent<SoundSource>()->history().empty());
  }
}

TEST(PlayerMissile, FliesAlongTheViewAndLeavesOneBlastForTwoSeconds) {
  Range r;
  r.Box("Wall", {0, 1, 8}, {4, 4, 0.5f});
  // The camera is in place before the launch and keeps its default rotation, so the view runs
  // along +z to the wall.
  SceneObject& camera = r.world().CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.Attach<Camera>();
  SceneObject& missile = r.Make(kPlayerMissileTemplate, {0, 1.2f, 0});
  missile.FindComponent<Missile>()->LaunchMissile();
  Ref<SceneObject> ref(missile);
  r.Seconds(0.5);
  EXPECT_FALSE(ref);
  EXPECT_EQ(r.Count(kPlayerMissileBlastTemplate), 1);
  // The blast appeared some time before the half second was up, so two more seconds are enough to
  // outlast it.
  r.Seconds(2);
  EXPECT_EQ(r.Count(kPlayerMissileBlastTemplate), 0);
}

}  // namespace
}  // namespace brakmoor
