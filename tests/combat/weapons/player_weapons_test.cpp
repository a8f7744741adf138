// The player's weapons in the arena: firing, the magazine and reload, fire sounds, throws
// and their lock-outs, and the slot bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/arena_fixture.h"
#include "combat/projectiles/bazooka_initialize.h"
#include "combat/projectiles/missile.h"
#include "combat/projectiles/player_bullet_script.h"
#include "combat/weapons/player_ui.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/physics/physics_body.h"

namespace brakmoor {
namespace {

using test::ArenaDevice;

// With a null child this picks the sound source on the player itself, otherwise the one on the
// named child. Both the child and its source must exist, because the lookups are dereferenced
// directly.
SoundSource& Source(ArenaDevice& a, const char* child) {
  return child ? *a.player->transform().Find(child)->sceneObject().FindComponent<SoundSource>()
               : *a.player->FindComponent<SoundSource>();
}
bool Shown(ArenaDevice& a, const std::string& path) { return a.Ui(path).activeInScene(); }
// The argument goes straight to Rifle(), so it is a rifle number and not a slot: after a switch to
// slot 1 holding rifle 12, attack.weaponIndex is 1 but the model is Model(a, 12).
SceneObject& Model(ArenaDevice& a, int weaponIndex) { return *a.Get<PlayerAttack>().weaponManager->Rifle(weaponIndex); }

// Builds the hub setup that an ArenaDevice takes. Position i of slots holds the rifle number for
// slot i, and the counts default to zero, so a test names only the throwables and missiles it
// needs.
std::function<void(GameManager&)> Equip(std::vector<std::int32_t> slots, int knives = 0, int grenades = 0,
                                        int missiles = 0) {
  // Captures by copy, since the returned function outlives the parameters of this call.
  return [=](GameManager& hub) {
    hub.equippedWeapon = slots;
    hub.KnifeAmount = knives;
    hub.GrenadeAmount = grenades;
    hub.BazookaAmount = missiles;
    hub.ak105 = {.unlocked = true, .damage = 25, .fireRate = 8, .clipSize = 20};
    hub.m16a2 = {.unlocked = true, .damage = 30, .fireRate = 12, .clipSize = 25};
    // The rate is far above one shot per frame and the magazine is large, so a held button is
    // limited by the frames alone and does not run into a reload during the eight frames tested.
    hub.smgmk1 = {.unlocked = true, .damage = 12, .fireRate = 1000, .clipSize = 500};
  };
}

TEST(PlayerWeapons, TheThirtiethShotStartsTheReloadAndTheSlotRefillsAfterTwoAndAHalfSeconds) {
  ArenaDevice a(Equip({0, 3, 0}));
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "30");
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/ClipSize"), "/30");
  // The button stays down through the whole reload. The check near the end, that a held button
  // does not fire again, depends on no release happening before it.
  a.Press("FireButton");
  int shown = 30;
  while (shown > 0) {
    a.Frames(1);
    const int now = std::stoi(a.Text("WeaponSlots/Slot0/Amount"));
    // The count may stand still or drop by one in a frame. A drop of two, say 17 to 15, would mean
    // two shots in one frame.
    ASSERT_GE(now, shown - 1) << "one shot per frame at most";
    shown = now;
    ASSERT_LT(a.now(), 5) << "the magazine never emptied";
  }
  // Taken in the frame that first shows 0, this is the moment from which the 2.5 s of the reload
  // are measured.
  const double emptied = a.now();
  PlayerAttack& attack = a.Get<PlayerAttack>();
  EXPECT_TRUE(attack.isReloading);
  // The press is cleared by the emptying shot although the button is still held, which is why
  // firing later needs a new press.
  EXPECT_FALSE(attack.bulletPressed);
  for (const char* button : {"FireButton", "CrouchButton", "SprintButton", "KnifeButton", "GrenadeButton"})
    EXPECT_FALSE(Shown(a, button)) << button;
  a.Frames(1);
  EXPECT_EQ(a.animator().CurrentStateName(), "Reload");

  // The slot bar refuses a switch while reloading.
  a.Get<PlayerUI>().ChangeWeapon(1);
  EXPECT_EQ(attack.weaponIndex, 0);

  // Stops 0.02 s short of the end of the reload, allowing for the time already spent. If 0.02 s
  // have passed since the magazine emptied, this runs 2.46 s to reach 2.48 s, and the next 0.05 s
  // cross the 2.5 s mark.
  a.Seconds(2.5 - (a.now() - emptied) - 0.02);
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "0");
  a.Seconds(0.05);
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "30");
  EXPECT_FALSE(attack.isReloading);
  EXPECT_TRUE(Shown(a, "FireButton"));
  // Looks only for the presence of both reload clips on the player's own source. The fire sounds
  // may stand before or between them, so positions are not compared.
  std::vector<std::string> voice;
  for (const auto& p : Source(a, nullptr).history()) voice.push_back(p.clip);
  EXPECT_NE(std::find(voice.begin(), voice.end(), "ClipOut"), voice.end());
  EXPECT_NE(std::find(voice.begin(), voice.end(), "ClipIn"), voice.end());

  // The held button does not fire again: the player must press anew.
  a.Frames(20);
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "30");
  a.Release("FireButton");
  a.Press("FireButton");
  a.Frames(2);
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "29");
}

TEST(PlayerWeapons, HeldFireKeepsToTheFireRateAndToOneShotPerFrame) {
  // The length of shots also sets how many frames a case runs, so a longer pattern needs no other
  // change.
  struct Case {
    int rifle;
    float step;
    std::vector<int> shots;  // bullets fired in each frame from the press on
  };
  const Case cases[] = {
      // 10 shots a second, a frame every 0.03 s: the next shot waits for 0.12 s (0.09 is not more than 0.1).
      {0, 0.03f, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      // 1000 shots a second still fires once a frame.
      {16, 1 / 60.0f, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // The rifle under test sits in slot 0, and the second argument sets the frame time that the
    // expected pattern is worked out for.
    ArenaDevice a(Equip({c.rifle, 3, 2}), c.step);
    const int clip = std::stoi(a.Text("WeaponSlots/Slot0/Amount"));
    a.Press("FireButton");
    int before = clip;
    std::vector<int> shots;
    for (std::size_t i = 0; i < c.shots.size(); ++i) {
      a.Frames(1);
      const int now = std::stoi(a.Text("WeaponSlots/Slot0/Amount"));
      // A shot is seen as the drop in the slot's count since the last frame: counts of 29, 29, 29,
      // 29, 28 after a start at 30 give 1, 0, 0, 0, 1.
      shots.push_back(before - now);
      before = now;
    }
    EXPECT_EQ(shots, c.shots) << c.rifle;
  }
}

TEST(PlayerWeapons, AShotLaunchesABulletAlongTheViewWithTheSlotsDamage) {
  ArenaDevice a(Equip({0, 3, 0}));
  a.Press("FireButton");
  a.Frames(1);
  a.Release("FireButton");
  const auto bullets = a.world().FindAllInWorld<PlayerBulletScript>();
  ASSERT_EQ(bullets.size(), 1u);
  // 20 is the damage of rifle 0 itself; it matches none of the three records that Equip fills in.
  EXPECT_EQ(bullets[0]->damage, 20);
  const Vector3 muzzle = Model(a, 0).transform().Find("StartPosition")->position();
  // This must be read in the launch frame. At 70 units a second even one short frame would carry
  // the bullet well past the tolerance.
  EXPECT_LT(Distance(bullets[0]->transform().position(), muzzle), 1e-4);
  ASSERT_NE(a.world().Find(kMuzzleFlashTemplate), nullptr);

  a.Frames(1);
  const Vector3 v = bullets[0]->sceneObject().FindComponent<PhysicsBody>()->velocity();
  const Vector3 view =
      a.world().FindTagged("MainCamera")->FindComponent<Camera>()->RayThroughViewport({0.5f, 0.5f, 0}).direction;
  EXPECT_NEAR(v.magnitude(), 70, 1e-3);
  // The dot product of two unit vectors is 1 only when they point the same way, so this checks
  // direction apart from the speed checked above. The view is the ray through the middle of the
  // screen.
  EXPECT_NEAR(Dot(v.normalized(), view), 1, 1e-3);
  a.Seconds(1);
  EXPECT_EQ(a.world().Find(kMuzzleFlashTemplate), nullptr) << "a muzzle flash lasts 1 s";
}

TEST(PlayerWeapons, LoopingAndPerShotFireSounds) {
  struct Case {
    int rifle;
    bool looping;
    const char* clip;
  };
  // The two cases use different sources: rifle 12 runs one looping clip on the WeaponSfx child,
  // while rifle 3 starts its clip once per shot on the player's own source.
  const Case cases[] = {{12, true, "m16a1Sfx"}, {3, false, "RifleState1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rifle);
    ArenaDevice a(Equip({c.rifle, 0, 0}));
    SoundSource& loop = Source(a, "WeaponSfx");
    SoundSource& voice = Source(a, nullptr);
    a.Press("FireButton");
    a.Seconds(0.5);
    // ClipSize reads like "/25", so the first character is dropped before parsing. Size minus
    // remaining equals the shots fired only while no reload has happened: at 12 shots a second,
    // half a second uses about 6 of 25.
    const int shots =
        std::stoi(a.Text("WeaponSlots/Slot0/ClipSize").substr(1)) - std::stoi(a.Text("WeaponSlots/Slot0/Amount"));
    ASSERT_GE(shots, 4);
    // The same clip name is searched for in both histories, so a looping rifle that also played
    // single shots, or the reverse, would fail.
    std::size_t loops = 0, singles = 0;
    for (const auto& p : loop.history()) loops += p.clip == c.clip && p.loop;
    for (const auto& p : voice.history()) singles += p.clip == c.clip;
    EXPECT_EQ(loops, c.looping ? 1u : 0u);
    EXPECT_EQ(singles, c.looping ? 0u : static_cast<std::size_t>(shots));
    EXPECT_EQ(loop.isPlaying(), c.looping);
    a.Release("FireButton");
    a.Frames(1);
    EXPECT_FALSE(loop.isPlaying());
    // Release stops the loop at once but must not cut off a single shot, so the player's own
    // source is checked only for the per-shot rifle.
    if (!c.looping) {
      EXPECT_TRUE(voice.isPlaying()) << "the last shot's sound plays on";
    }
  }
}

TEST(PlayerWeapons, AKnifeThrowLocksOutAndTheKnifeLeavesAtTheRelease) {
  ArenaDevice a(Equip({0, 3, 0}, 2));
  PlayerAttack& attack = a.Get<PlayerAttack>();
  SceneObject& handKnife = a.player->transform().Find("RightHand/HandKnife")->sceneObject();
  a.Tap("KnifeButton");
  EXPECT_TRUE(attack.knifeThrowing);
  // The knife is counted off when the throw begins, from 2 to 1, well before the knife enters the
  // world. A missile, by contrast, is counted at its launch.
  EXPECT_EQ(a.hub->knifeInitialize, 1);
  EXPECT_FALSE(Model(a, 0).activeFlag());
  EXPECT_FALSE(a.joystick().sceneObject().activeFlag());
  EXPECT_FALSE(Shown(a, "FireButton"));
  // Calls the switch directly, so the refusal is shown to lie in ChangeWeapon and not in whether
  // the slot can be tapped.
  a.Get<PlayerUI>().ChangeWeapon(1);
  EXPECT_EQ(attack.weaponIndex, 0) << "no switch during a throw";

  // The two half-second steps bracket the release: at 0.5 s the knife is still in the hand and not
  // in the world, and at 1 s it is the other way round.
  a.Seconds(0.5);
  EXPECT_TRUE(handKnife.activeFlag());
  EXPECT_EQ(a.world().Find(kPlayerKnifeTemplate), nullptr);
  a.Seconds(0.5);
  EXPECT_FALSE(handKnife.activeFlag());
  SceneObject* knife = a.world().Find(kPlayerKnifeTemplate);
  ASSERT_NE(knife, nullptr) << "released by the throw animation";
  EXPECT_GT(knife->FindComponent<PhysicsBody>()->velocity().magnitude(), 1);

  // About 1.8 s after the tap the lock-out must be over, with the rifle model, joystick and
  // buttons all back.
  a.Seconds(0.8);
  EXPECT_FALSE(attack.knifeThrowing);
  EXPECT_TRUE(Model(a, 0).activeFlag());
  EXPECT_TRUE(a.joystick().sceneObject().activeFlag());
  EXPECT_TRUE(Shown(a, "KnifeButton"));
  EXPECT_EQ(a.Text("KnifeButton/KnifeAmount"), "1");

  // Crouched, the knife button does nothing and the request is dropped.
  a.Tap("CrouchButton");
  a.Tap("KnifeButton");
  EXPECT_FALSE(attack.knifeThrowing);
  // The flag must be cleared as well as ignored; left set, it would be a request still pending.
  EXPECT_FALSE(attack.knifePressed);
  EXPECT_EQ(a.hub->knifeInitialize, 1);
}

TEST(PlayerWeapons, WithNoKnivesTheKnifeButtonStaysHiddenAfterAGrenadeThrow) {
  // No knives and a single grenade, so once the throw is over both throw buttons have nothing left
  // to offer.
  ArenaDevice a(Equip({0, 3, 0}, 0, 1));
  EXPECT_FALSE(Shown(a, "KnifeButton"));
  EXPECT_TRUE(Shown(a, "GrenadeButton"));
  a.Tap("GrenadeButton");
  PlayerAttack& attack = a.Get<PlayerAttack>();
  EXPECT_TRUE(attack.grenadeThrowing);
  a.Seconds(1.5);
  EXPECT_NE(a.world().Find(kPlayerGrenadeTemplate), nullptr) << "released by the throw animation";
  while (attack.grenadeThrowing) a.Frames(1);
  // The frame that ends the lock-out shows the buttons; the next one hides the empty ones.
  a.Frames(1);
  EXPECT_FALSE(Shown(a, "KnifeButton"));
  EXPECT_FALSE(Shown(a, "GrenadeButton"));
  // These two prove that the buttons did come back after the lock-out. Without them, the hidden
  // knife and grenade buttons could just mean that everything was still hidden.
  EXPECT_TRUE(Shown(a, "FireButton"));
  EXPECT_TRUE(Shown(a, "CrouchButton"));
}

TEST(PlayerUI, ARifleEquippedTwiceIsOfferedOnce) {
  struct Case {
    std::vector<std::int32_t> equipped;
    // A slot is offered only if its rifle differs from those in the slots before it. In {5, 7, 5}
    // slot 2 repeats slot 0, in {5, 7, 7} it repeats slot 1, and in {5, 5, 5} only slot 0 remains.
    bool slot1, slot2;
  };
  const Case cases[] = {
      {{5, 5, 5}, false, false}, {{5, 7, 5}, true, false}, {{5, 7, 7}, true, false}, {{5, 7, 9}, true, true}};
  for (const Case& c : cases) {
    ArenaDevice a(Equip(c.equipped));
    EXPECT_TRUE(Shown(a, "WeaponSlots/Slot0"));
    EXPECT_EQ(Shown(a, "WeaponSlots/Slot1"), c.slot1) << c.equipped[1];
    EXPECT_EQ(Shown(a, "WeaponSlots/Slot2"), c.slot2) << c.equipped[2];
  }
}

TEST(PlayerUI, SwitchingSlotsKeepsEachSlotsBulletsAndItsRifle) {
  ArenaDevice a(Equip({0, 12, 3}));
  PlayerAttack& attack = a.Get<PlayerAttack>();
  a.Press("FireButton");
  a.Frames(2);
  a.Release("FireButton");
  a.Frames(1);
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "29");

  a.Tap("WeaponSlots/Slot1");
  EXPECT_EQ(attack.weaponIndex, 1);
  // Damage and rate now come from rifle 12, with the figures Equip gave it, so the switch has to
  // refresh the values the attack fires with.
  EXPECT_EQ(attack.damage, 30);
  EXPECT_EQ(attack.fireRate, 12);
  EXPECT_TRUE(Model(a, 12).activeFlag());
  EXPECT_FALSE(Model(a, 0).activeFlag());
  EXPECT_TRUE(a.Ui("WeaponSlots/Slot1/Frame").activeFlag());
  EXPECT_FALSE(a.Ui("WeaponSlots/Slot0/Frame").activeFlag());
  EXPECT_EQ(a.Ui("WeaponSlots/Slot1").FindComponent<Image>()->color, a.Get<PlayerUI>().ActiveBackground);
  a.Seconds(0.2);  // the fire-rate gate of the last shot holds across the switch
  a.Press("FireButton");
  a.Frames(2);
  a.Release("FireButton");
  a.Frames(1);
  // One shot from the magazine of 25 that Equip set, counted apart from the 29 left in slot 0.
  EXPECT_EQ(a.Text("WeaponSlots/Slot1/Amount"), "24");

  a.Tap("WeaponSlots/Slot0");
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "29") << "switching does not reload";
  EXPECT_EQ(attack.damage, 20);
}

TEST(PlayerUI, TheBazookaSlotIsOfferedWhileMissilesRemainAndHidesTheJoystick) {
  // A second arena without missiles; its knife and grenade show that other supplies do not bring
  // up the bazooka slot.
  ArenaDevice none(Equip({0, 3, 4}, 1, 1, 0));
  EXPECT_FALSE(Shown(none, "WeaponSlots/Slot3"));

  ArenaDevice a(Equip({0, 3, 4}, 1, 1, 2));
  PlayerMovement& movement = a.Get<PlayerMovement>();
  PlayerAttack& attack = a.Get<PlayerAttack>();
  ASSERT_TRUE(Shown(a, "WeaponSlots/Slot3"));
  // Crouches first, so that the check on standing up has a state to change.
  a.Tap("CrouchButton");
  a.Tap("WeaponSlots/Slot3");
  EXPECT_EQ(attack.weaponIndex, 3);
  EXPECT_FALSE(a.joystick().sceneObject().activeFlag());
  for (const char* button : {"CrouchButton", "SprintButton", "KnifeButton", "GrenadeButton"})
    EXPECT_FALSE(Shown(a, button)) << button;
  EXPECT_TRUE(Shown(a, "FireButton"));
  EXPECT_FALSE(movement.Crouch) << "taking up the bazooka stands the player up";
  // The stand offset depends on what is held: -1.55 with the bazooka, and -2.5 once the rifle is
  // taken up again below.
  EXPECT_EQ(movement.stand.z, -1.55f);
  EXPECT_FALSE(Model(a, 0).activeFlag());
  EXPECT_TRUE(attack.weaponManager->Bazooka()->activeFlag());

  // One missile per press, until none remain; then the slot is no longer offered.
  for (int left : {1, 0}) {
    a.Press("FireButton");
    // Holding the button for three frames shows that one press launches only one missile: the
    // count goes from 2 to 1, then from 1 to 0 on the second press.
    a.Frames(3);
    EXPECT_EQ(a.hub->bazookaInitialize, left);
    EXPECT_EQ(a.Text("WeaponSlots/Slot3/Amount"), std::to_string(left));
    a.Release("FireButton");
    a.Frames(1);
  }
  EXPECT_EQ(a.world().FindAllInWorld<Missile>().size(), 2u);
  EXPECT_EQ(a.Text("WeaponSlots/Slot0/Amount"), "30") << "the rifle did not fire from the bazooka slot";
  EXPECT_FALSE(Shown(a, "WeaponSlots/Slot3"));

  a.Tap("WeaponSlots/Slot0");
  EXPECT_TRUE(a.joystick().sceneObject().activeFlag());
  EXPECT_EQ(movement.stand.z, -2.5f);
  EXPECT_TRUE(Model(a, 0).activeFlag());
  EXPECT_FALSE(attack.weaponManager->Bazooka()->activeFlag());
}

TEST(PlayerUI, AMissileIsCountedOffOnlyWhenItIsLaunched) {
  ArenaDevice a(Equip({0, 3, 4}, 0, 0, 2));
  PlayerAttack& attack = a.Get<PlayerAttack>();
  a.Tap("WeaponSlots/Slot3");
  auto* launcher = attack.weaponManager->Bazooka()->FindComponent<BazookaInitialize>();
  ASSERT_TRUE(launcher);
  // Keeps the real template name so that the launch can be made possible again during the same
  // press.
  const std::string missile = launcher->missile;
  launcher->missile = "no such template";  // the launch cannot happen
  a.Press("FireButton");
  a.Frames(3);
  EXPECT_EQ(a.hub->bazookaInitialize, 2);
  EXPECT_TRUE(a.world().FindAllInWorld<Missile>().empty());
  EXPECT_TRUE(attack.bulletPressed) << "the press waits for a launch";
  launcher->missile = missile;  // and the held press launches once it can
  // There is no new press here. The flag left set by the failed launch fires now, and only then
  // does the count go from 2 to 1.
  a.Frames(2);
  EXPECT_EQ(a.hub->bazookaInitialize, 1);
  EXPECT_EQ(a.world().FindAllInWorld<Missile>().size(), 1u);
}

}  // namespace
}  // namespace brakmoor
