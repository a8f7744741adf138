// The enemies' bullets, knives, grenades, missiles and blasts, cover, and an enemy's health
// and kill tallies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/enemy_fixture.h"
#include "combat/projectiles/bullet_script.h"
#include "combat/projectiles/enemy_grenade_script.h"
#include "combat/projectiles/enemy_knife_initializer.h"
#include "combat/projectiles/enemy_knife_script.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/navigation/nav_agent.h"
#include "scenes/enemy_templates.h"

namespace brakmoor {
namespace {

using test::Range;

struct Hit {
  float damage;
  const char* kind;
};
// One row: the hits are applied in order to a single enemy of the given health, then its health
// and the level's five tallies are compared.
struct TallyCase {
  const char* name;
  float health;
  std::vector<Hit> hits;
  float healthAfter;
  bool died;
  int kills, headshots, knifeKills, grenadeKills, bazookaKills;
};

// A headshot does double damage: 30 takes 50 down to -10, and two of them take 200 down to 80.
// Headshots are tallied per hit, while the weapon tallies wait for the death and then count each
// marked weapon once. So 60 - 50 by knife - 30 by bullet is a knife kill, and 250 - 100 - 100 - 50
// counts for grenade, bazooka and knife together.
TEST(EnemyHealth, HitsAndKillsCountTowardTheLevelTallies) {
  const TallyCase cases[] = {
      {"headshot 30 kills at 50", 50, {{30, "headshot"}}, -10, true, 1, 1, 0, 0, 0},
      {"a body shot takes the damage once", 50, {{30, "non-headshot"}}, 20, false, 0, 0, 0, 0, 0},
      {"every headshot counts, lethal or not", 200, {{30, "headshot"}, {30, "headshot"}}, 80, false, 0, 2, 0, 0, 0},
      {"a knife hit then a bullet kill is a knife kill",
       60,
       {{50, "knife"}, {30, "non-headshot"}},
       -20,
       true,
       1,
       0,
       1,
       0,
       0},
      {"each weapon that struck counts",
       250,
       {{100, "grenade"}, {100, "bazooka"}, {50, "knife"}},
       0,
       true,
       1,
       0,
       1,
       1,
       1},
      {"a dead enemy takes nothing more",
       50,
       {{100, "grenade"}, {30, "headshot"}, {100, "bazooka"}},
       -50,
       true,
       1,
       0,
       0,
       1,
       0},
      {"health exactly 0 is death", 30, {{30, "non-headshot"}}, 0, true, 1, 0, 0, 0, 0},
  };
  for (const TallyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new range for each row, so the hub's tallies start from zero.
    Range r;
    EnemyHealth& e = r.EnemyDummy({0, 0, 0}, c.health);
    for (const Hit& h : c.hits) e.TakeDamage(h.damage, h.kind);
    EXPECT_FLOAT_EQ(e.Health, c.healthAfter);
    EXPECT_EQ(e.enemyDied, c.died);
    EXPECT_EQ(r.hub->KillsInTheScene, c.kills);
    EXPECT_EQ(r.hub->headShotInTheScene, c.headshots);
    EXPECT_EQ(r.hub->knifeKillsInTheScene, c.knifeKills);
    EXPECT_EQ(r.hub->grenadeKillsInTheScene, c.grenadeKills);
    EXPECT_EQ(r.hub->bazookaKillsInTheScene, c.bazookaKills);
  }
}

// Death is handled in two stages: the shutdown of the enemy's parts at once, and the removal of
// its object after five seconds.
TEST(EnemyHealth, DeathStopsTheEnemyAndRemovesItFiveSecondsLater) {
  Range r;
  SceneObject& enemy = r.Make(kEnemyTemplates[0], {0, 0, 0});
  r.Frames(1);
  auto& health = *enemy.FindComponent<EnemyHealth>();
  health.Health = 40;
  health.TakeDamage(40, "non-headshot");
  // No frame has run since the hit, so TakeDamage itself has to switch these parts off and halt
  // the agent.
  EXPECT_FALSE(health.enabled());
  EXPECT_FALSE(health.enemyMovement->enabled());
  EXPECT_FALSE(health.enemyAnimation->enabled());
  EXPECT_FALSE(health.boxCollider->enabled());
  EXPECT_FALSE(health.capsuleCollider->enabled());
  EXPECT_TRUE(health.navMeshAgent->halted());
  r.Frames(2);
  EXPECT_EQ(health.enemyAnimation->animator->CurrentStateName(), "Death");
  // The Ref turns false once the object is destroyed, which lets the test watch the removal
  // without touching a dead object.
  Ref<SceneObject> ref(enemy);
  // 4.9 seconds plus the two frames above stay short of five; the next 0.2 pass it.
  r.Seconds(4.9);
  EXPECT_TRUE(ref);
  r.Seconds(0.2);
  EXPECT_FALSE(ref);
}

// An enemy bullet fired at 50 units per second from 5 units away at one thing.
TEST(EnemyBullet, DamagesThePlayerHitsCoverAndEndsAtAWall) {
  // In each case the named target alone stands in the line of fire. The player otherwise waits at
  // z = 20, the cover is moved aside to x = 10, and the wall is not built.
  struct Case {
    const char* target;
    float playerHealthAfter;
    int coverHealthAfter;
  };
  for (const Case c : {Case{"player", 88, 3}, Case{"cover", 100, 2}, Case{"wall", 100, 3}}) {
    SCOPED_TRACE(c.target);
    Range r;
    PlayerHealth& player = r.PlayerDummy({0, 0, std::string(c.target) == "player" ? 5.0f : 20.0f});
    SceneObject& cover = r.Cover({std::string(c.target) == "cover" ? 0.0f : 10.0f, 1, 5});
    if (std::string(c.target) == "wall") r.Box("Wall", {0, 1, 5}, {3, 2, 0.5f});
    SceneObject& bullet = r.Launch(kEnemyBulletTemplate, {0, 1.2f, 0}, {0, 0, 50});
    // The player loses these 12 points, 100 to 88, but cover loses one point per hit whatever the
    // damage, 3 to 2.
    bullet.FindComponent<BulletScript>()->damage = 12;
    Ref<SceneObject> ref(bullet);
    // The 5 units take 0.1 seconds at speed 50, so the contact is well past by now.
    r.Seconds(0.3);
    EXPECT_FALSE(ref) << "the first contact ends the bullet";
    EXPECT_FLOAT_EQ(player.health, c.playerHealthAfter);
    EXPECT_EQ(cover.FindComponent<DestroyProtection>()->health, c.coverHealthAfter);
  }
}

// Cover starts with 3 points, so the third bullet removes it; the assertion in the loop names the
// shot after which it went too early.
TEST(EnemyBullet, ThreeHitsRemoveCoverAndAMissLastsFiveSeconds) {
  Range r;
  Ref<SceneObject> cover(r.Cover({0, 1, 5}));
  for (int shot = 1; shot <= 3; ++shot) {
    ASSERT_TRUE(cover) << "removed after " << shot - 1 << " hits";
    r.Launch(kEnemyBulletTemplate, {0, 1.2f, 0}, {0, 0, 50});
    r.Seconds(0.3);
  }
  EXPECT_FALSE(cover);

  // At height 30 nothing is in the way, so the bullet ends by its lifetime, bracketed between 4.95
  // and 5.05 seconds.
  Ref<SceneObject> miss(r.Launch(kEnemyBulletTemplate, {0, 30, 0}, {0, 0, 50}));
  r.Seconds(4.95);
  EXPECT_TRUE(miss);
  r.Seconds(0.1);
  EXPECT_FALSE(miss);
}

// The first blast takes the player from 100 to 85. The second is set 20 units away beside the
// cover, so the unchanged 85 at the end shows that it reached the cover alone.
TEST(EnemyBlast, HurtsThePlayerFifteenAndEndsAtCover) {
  Range r;
  PlayerHealth& player = r.PlayerDummy({0, 0, 0});
  SceneObject& blast = r.Make(kEnemyBlastTemplate, {0, 0.5f, 1});
  r.Frames(2);
  EXPECT_FLOAT_EQ(player.health, 85);
  EXPECT_EQ(blast.FindComponent<SoundSource>()->history().back().clip, "ExplosionGrenade");

  SceneObject& cover = r.Cover({20, 1, 0});
  Ref<SceneObject> second(r.Make(kEnemyBlastTemplate, {20, 0.5f, 1}));
  r.Frames(2);
  EXPECT_EQ(cover.FindComponent<DestroyProtection>()->health, 2);
  EXPECT_FALSE(second) << "cover ends the blast";
  EXPECT_FLOAT_EQ(player.health, 85);
}

TEST(EnemyGrenade, FliesThroughEnemiesAndGoesOffAtTheGroundWithOneBlastForTwoSeconds) {
  Range r;
  // The thrower faces +z; a tall enemy stands in the grenade's path.
  SceneObject& thrower = r.world().CreateObject("Thrower");
  EnemyHealth& inTheWay = r.EnemyDummy({0, 0, 2});
  // Made 8 units tall so that the grenade's arc cannot carry it over the enemy: it has to pass
  // through.
  inTheWay.sceneObject().FindComponent<CapsuleVolume>()->height = 8;
  SceneObject& grenade = r.Make(kEnemyGrenadeTemplate, {0, 1.1f, 0});
  grenade.FindComponent<EnemyGrenadeScript>()->grenadePosition = thrower;
  Ref<SceneObject> ref(grenade);
  bool passed = false;
  while (ref && r.now() < 3) {
    r.Frames(1);
    // The Ref is tested again because the frame just run may have removed the grenade. Beyond z =
    // 2.5 it has left the enemy at z = 2 behind.
    if (ref && ref->transform().position().z > 2.5f) passed = true;
  }
  EXPECT_TRUE(passed) << "went off inside the enemy";
  EXPECT_FALSE(ref);
  EXPECT_EQ(r.Count(kEnemyBlastTemplate), 1);
  EXPECT_FLOAT_EQ(inTheWay.Health, 1000);
  // 1.95 and then 0.1 seconds bracket the blast's two seconds.
  r.Seconds(1.95);
  EXPECT_EQ(r.Count(kEnemyBlastTemplate), 1);
  r.Seconds(0.1);
  EXPECT_EQ(r.Count(kEnemyBlastTemplate), 0);
}

// The wall's near face is at z = 5.75, which the missile reaches at speed 20 in under 0.3 seconds.
// At 0.4 the blast therefore exists, and two seconds later it is gone.
TEST(EnemyMissile, ItsFirstContactLeavesOneBlastForTwoSeconds) {
  Range r;
  r.Box("Wall", {0, 1, 6}, {4, 4, 0.5f});
  Ref<SceneObject> missile(r.Launch(kEnemyMissileTemplate, {0, 1.2f, 0}, {0, 0, 20}));
  r.Seconds(0.4);
  EXPECT_FALSE(missile);
  EXPECT_EQ(r.Count(kEnemyBlastTemplate), 1);
  r.Seconds(2);
  EXPECT_EQ(r.Count(kEnemyBlastTemplate), 0);
}

// Enabling the spawner is what throws the knife, so the test builds it disabled, checks that
// nothing was thrown, then enables it and follows the one knife to the player.
TEST(EnemyKnife, LeavesTheHandWhenItsSpawnerIsEnabledAndHurtsThePlayerByTheConsumableDamage) {
  Range r;
  PlayerHealth& player = r.PlayerDummy({0, 0, 6});
  std::optional<World::Build> build(r.world());  // the fields are set before the hooks run
  SceneObject& enemy = r.world().CreateObject("Thrower");
  auto& weapons = r.world().CreateObject("EnemyWeaponManager", &enemy).Attach<EnemyWeaponManager>();
  weapons.enemy = Enemy::enemy2;
  auto& spawner = r.world().CreateObject("KnifeSpawner", &enemy).Attach<EnemyKnifeInitializer>();
  spawner.transform().SetPosition({0, 1.1f, 0.5f});
  spawner.knife = kEnemyKnifeTemplate;
  spawner.enemyWeaponManager = weapons;
  spawner.enemy = enemy;
  // Must come before build.reset(), which lets the hooks run: an enabled spawner would throw
  // during the build.
  spawner.SetEnabled(false);
  build.reset();
  EXPECT_EQ(r.Count(kEnemyKnifeTemplate), 0);
  spawner.SetEnabled(true);
  ASSERT_EQ(r.Count(kEnemyKnifeTemplate), 1);
  r.Frames(2);
  auto* knife = r.world().Find(kEnemyKnifeTemplate);
  ASSERT_NE(knife, nullptr);
  EXPECT_FLOAT_EQ(knife->FindComponent<EnemyKnifeScript>()->damage, 10);
  const Vector3 v = knife->FindComponent<PhysicsBody>()->velocity();
  EXPECT_NEAR(v.z, 15, 1e-3f);
  EXPECT_NEAR(v.y, -0.5f, 1e-3f);
  // About 5.5 units at speed 15 take less than 0.4 seconds; the hit takes 10 from 100 and ends the
  // knife.
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(player.health, 90);
  EXPECT_EQ(r.Count(kEnemyKnifeTemplate), 0);
}

}  // namespace
}  // namespace brakmoor
