// The match with several devices in one process: each member drives its own avatar and the
// others' devices show it from its view stream; hits end on the victim's device, deaths and
// wins write the match's figures, and every member reaches the results scene and the menu.

#include <algorithm>
#include <cmath>

#include "combat/weapons/consumable_table.h"
#include "multiplayer/match/avatar_view.h"
#include "multiplayer/match/multi_player_attack.h"
#include "multiplayer/match/multi_player_camera_script.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_weapon_manager.h"
#include "multiplayer/player_room_manager.h"
#include "platform/camera.h"
#include "platform/room_client.h"
#include "platform/ui/joystick.h"
#include "services/backend/backend.h"
#include "services/rooms/room_core.h"
#include "state/rifle_catalogue.h"
#include "support/menu_phones.h"

namespace brakmoor::test {
namespace {

TEST(AvatarView, PacksPlaceFacingPoseAndHealthIntoTwoExactWholeNumbers) {
  const AvatarView cases[] = {
      {0, 0, 0, 0, 0, false, false, false, 100},
      {-34.5f, 33.25f, 359, -1, 1, true, false, true, 0},
      {12.03f, -7.5f, 181.4f, 0.33f, -0.66f, false, true, false, 57},
  };
  for (const AvatarView& v : cases) {
    const PackedAvatarView p = PackAvatarView(v);
    for (float f : {p.place, p.pose}) {
      EXPECT_EQ(f, std::floor(f));
      EXPECT_LT(f, 16777216.0f);
    }
    const AvatarView back = UnpackAvatarView(p);
    EXPECT_NEAR(back.x, v.x, 0.02f);
    EXPECT_NEAR(back.z, v.z, 0.02f);
    EXPECT_NEAR(std::fmod(back.yaw - v.yaw + 540.0f, 360.0f) - 180.0f, 0, 0.71f) << v.yaw;
    EXPECT_NEAR(back.vertical, v.vertical, 0.17f);
    EXPECT_NEAR(back.horizontal, v.horizontal, 0.17f);
    EXPECT_EQ(back.crouch, v.crouch);
    EXPECT_EQ(back.sprint, v.sprint);
    EXPECT_EQ(back.moving, v.moving);
    EXPECT_NEAR(back.health, v.health, 0.5f);
  }
  // Past the grid the place holds at its edge.
  EXPECT_NEAR(UnpackAvatarView(PackAvatarView({500, -500})).x, 64, 0.01f);
  // Values that are not packed whole numbers are no update.
  for (auto [a, b] : {std::pair{1.5f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 16777216.0f}, {0.0f, float(7u << 8)}}) {
    ViewStream s;
    s.Write(a);
    s.Write(b);
    EXPECT_FALSE(ReadAvatarView(s)) << a << " " << b;
  }
  ViewStream shortStream;
  shortStream.Write(0);
  EXPECT_FALSE(ReadAvatarView(shortStream));
}

// The room service lets through every hit a match bullet makes, at every rifle's rate.
TEST(MatchHitClaims, CoverEveryBulletAtTheFastestRiflesRate) {
  const rooms::HitClaimRules rules = rooms::MatchHitClaims();
  EXPECT_EQ(rules.method, "TakeDamage");
  EXPECT_EQ(rules.deathMethod, "CountKill");
  for (float d : {MultiPlayerAttack::kBulletDamage, MultiPlayerAttack::kBulletDamage * 2})
    EXPECT_NE(std::find(rules.damages.begin(), rules.damages.end(), d), rules.damages.end()) << d;
  float fastest = 0;
  for (const RifleRow& r : RifleRows()) fastest = std::max(fastest, r.fireRate);
  EXPECT_GE(rules.perSecond, fastest);
}

class Match : public MenuPhones {
 protected:
  // The phones meet in a default room; once in its lobby, the host starts the match.
  void StartMatch(const std::vector<Phone*>& all) {
    for (Phone* p : all) {
      OpenMultiplayer(*p);
      p->Tap("QuickMatchButton");
      ASSERT_TRUE(Until([&] { return p->client().InRoom(); }));
    }
    ASSERT_TRUE(Until([&] {
      for (Phone* p : all)
        if (p->Scene() != "PlayersLobby") return false;
      return true;
    }));
    Phone* host = nullptr;
    for (Phone* p : all)
      if (p->client().IsHost()) host = p;
    ASSERT_NE(host, nullptr);
    {
      DeviceScope scope(*host->t->device);
      host->client().LoadRoomScene("PlayerRoom");
    }
    ASSERT_TRUE(Until([&] {
      for (Phone* p : all)
        if (p->Scene() != "PlayerRoom" || Avatars(*p).size() != all.size()) return false;
      return true;
    }));
    Frames(3);
  }
  static std::vector<MultiPlayerMovement*> Avatars(Phone& p) {
    return p.world().FindAllInWorld<MultiPlayerMovement>(true);
  }
  // The avatar of `owner` as `viewer` shows it.
  static MultiPlayerMovement* AvatarOf(Phone& viewer, Phone& owner) {
    const std::int32_t number = owner.client().LocalMemberNumber();
    for (MultiPlayerMovement* m : Avatars(viewer))
      if (auto info = viewer.client().InfoOf(m->sceneObject()); info && info->ownerNumber == number) return m;
    return nullptr;
  }
  static MultiPlayerHealth& HealthOf(Phone& viewer, Phone& owner) {
    return *AvatarOf(viewer, owner)->sceneObject().FindComponent<MultiPlayerHealth>();
  }
  void Hold(Phone& p, Vector2 axes) {
    DeviceScope scope(*p.t->device);
    MultiPlayerMovement* own = AvatarOf(p, p);
    ASSERT_TRUE(own && own->joystick);
    p.t->device->Subsystem<Input>().HoldJoystick(*own->joystick, axes);
  }
  // Puts the owner's avatar at `at` facing `yaw`, and lets the others' copies follow.
  void Stand(Phone& p, Vector3 at, float yaw) {
    DeviceScope scope(*p.t->device);
    Transform& t = AvatarOf(p, p)->transform();
    t.SetPosition(at);
    t.SetRotation(Quaternion::Euler(0, yaw, 0));
  }
  // One press of the fire button of `p`'s controls.
  void Fire(Phone& p) {
    SceneObject& button = AvatarOf(p, p)->gamePlayUI->transform().Find("FireButton")->sceneObject();
    DeviceScope scope(*p.t->device);
    p.t->device->Subsystem<Input>().Press(button);
    for (auto& other : phones) other->t->device->RunFrame();
    p.t->device->Subsystem<Input>().Release(button);
  }
  static MultiPlayerAttack& AttackOf(Phone& viewer, Phone& owner) {
    return *AvatarOf(viewer, owner)->sceneObject().FindComponent<MultiPlayerAttack>();
  }
  SceneObject& Control(Phone& p, const std::string& path) {
    return AvatarOf(p, p)->gamePlayUI->transform().Find(path)->sceneObject();
  }
  void SetTeam(Phone& p, const char* team) {
    DeviceScope scope(*p.t->device);
    if (team) p.client().SetMemberProperties(p.client().LocalMemberNumber(), {{"Team", std::string(team)}});
  }
  // The victim at full health 8 units in front of the shooter, facing it.
  void FaceOff(Phone& shooter, Phone& victim) {
    {
      DeviceScope scope(*victim.t->device);
      HealthOf(victim, victim).health = 100;
    }
    Stand(shooter, {0, 0, -4}, 0);
    Stand(victim, {0.25f, 0, 4}, 180);
    Frames(30);
  }
  static void Own(Phone& p, Consumable c, std::int32_t amount) {
    DeviceScope scope(*p.t->device);
    GameManager::Instance()->*ConsumableRowOf(c).owned = amount;
  }
  // Sends a hit from `attacker`'s device to `victim`'s, as a bullet's judge does.
  void Hit(Phone& attacker, Phone& victim, float damage) {
    DeviceScope scope(*attacker.t->device);
    attacker.client().RemoteCall(AvatarOf(attacker, victim)->sceneObject(), "TakeDamage", CallTarget::OneMember,
                                 {damage, std::string("non-headshot"), attacker.client().LocalMemberNumber()},
                                 victim.client().LocalMemberNumber());
  }
};

TEST_F(Match, EachMemberDrivesItsAvatarAndTheOthersSeeItSmoothly) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  for (Phone* p : {&a, &b}) {
    MultiPlayerMovement* own = AvatarOf(*p, *p);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->gamePlayUI->activeFlag());
    Phone& other = p == &a ? b : a;
    EXPECT_FALSE(AvatarOf(*p, other)->gamePlayUI->activeFlag()) << "another member's controls are hidden";
  }
  const Vector3 start = AvatarOf(a, a)->transform().position();
  Hold(a, {0, 1});
  Frames(60);
  const Vector3 moved = AvatarOf(a, a)->transform().position();
  EXPECT_NEAR((moved - start).magnitude(), 4.0f, 0.3f) << "a second of walking at 4 units/s";
  Hold(a, {0, 0});
  Frames(30);
  const Vector3 owner = AvatarOf(a, a)->transform().position();
  const Vector3 shown = AvatarOf(b, a)->transform().position();
  EXPECT_LT(std::hypot(owner.x - shown.x, owner.z - shown.z), 0.05f);

  // While walking, the other device's copy trails a little, without jumps between frames.
  Hold(a, {0, 1});
  float last = -1, biggestStep = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    const Vector3 at = AvatarOf(b, a)->transform().position();
    const float along = (at - owner).magnitude();
    if (last >= 0) biggestStep = std::max(biggestStep, along - last);
    last = along;
  }
  EXPECT_LT(biggestStep, 4.0f / 60 * 2.5f) << "no step of the shown copy is much more than a frame's walk";
  EXPECT_GT(last, 3.0f);

  // The minimap follows the member's own avatar, which shows its arrow to the map cameras;
  // the other avatars show their markers. A tap opens the full map, its close button shuts it.
  Hold(a, {0, 0});
  Frames(2);
  {
    DeviceScope scope(*a.t->device);
    PlayerRoomManager& manager = *PlayerRoomManager::Instance();
    const Vector3 at = AvatarOf(a, a)->transform().position();
    const Vector3 map = manager.MiniMapCamera->transform().position();
    EXPECT_NEAR(map.x, at.x, 0.01f);
    EXPECT_NEAR(map.z, at.z, 0.01f);
  }
  auto marker = [](MultiPlayerMovement* m, const char* name) { return m->transform().Find(name)->sceneObject().activeFlag(); };
  EXPECT_TRUE(marker(AvatarOf(a, a), "ArrowMine"));
  EXPECT_FALSE(marker(AvatarOf(a, a), "KnobMine"));
  EXPECT_TRUE(marker(AvatarOf(a, b), "KnobMine"));
  EXPECT_FALSE(marker(AvatarOf(a, b), "ArrowMine"));
  SceneObject& mini = AvatarOf(a, a)->transform().Find("MiniMapCanvas/MiniMap")->sceneObject();
  a.Tap(mini);
  Frames(2);
  SceneObject& full = AvatarOf(a, a)->transform().Find("MiniMapCanvas/MaxMap")->sceneObject();
  EXPECT_TRUE(full.activeFlag());
  EXPECT_FALSE(AvatarOf(a, a)->gamePlayUI->activeFlag());
  {
    DeviceScope scope(*a.t->device);
    EXPECT_TRUE(PlayerRoomManager::Instance()->MaxMapCamera->sceneObject().activeFlag());
  }
  a.Tap(full.transform().Find("close")->sceneObject());
  Frames(2);
  EXPECT_FALSE(full.activeFlag());
  EXPECT_TRUE(AvatarOf(a, a)->gamePlayUI->activeFlag());
}

TEST_F(Match, AKilledMemberWritesItsFiguresAndTheLastOneWins) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  for (int i = 0; i < 4; ++i) Hit(a, b, 20);
  Frames(5);
  EXPECT_FLOAT_EQ(HealthOf(b, b).health, 20);
  EXPECT_FALSE(HealthOf(b, b).playerDied);
  Hit(a, b, 20);
  ASSERT_TRUE(Until([&] { return HealthOf(b, b).playerDied; }));
  Hit(a, b, 20);  // a hit on the dead counts nothing more
  Frames(10);
  EXPECT_TRUE(b.Logged("HealthMethod 1"));
  {
    DeviceScope scope(*a.t->device);
    EXPECT_EQ(GameManager::Instance()->MulKillsInTheScene, 1);
  }
  {
    DeviceScope scope(*b.t->device);
    EXPECT_EQ(GameManager::Instance()->rankInTheScene, 2);
  }
  EXPECT_EQ(b.Text("PlayerStatusText"), a.client().MemberName() + " Killed To " + b.client().MemberName());

  // The dead member leaves after 3 s for the results; the survivor is alone and wins 5 s later.
  ASSERT_TRUE(Until([&] { return b.Scene() == "PlayerGameplayCollection"; }, 60 * 5));
  ASSERT_TRUE(Until([&] { return a.Logged("You Win"); }, 60));
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayerGameplayCollection"; }, 60 * 10));
  Frames(2);
  for (Phone* p : {&a, &b}) {
    const bool winner = p == &a;
    EXPECT_EQ(p->Text("Rank"), winner ? "#1" : "#2");
    EXPECT_EQ(p->Active("winnerText"), winner);
    EXPECT_EQ(p->Text("Kill"), winner ? "1" : "0");
    EXPECT_EQ(p->Text("Reward"), winner ? "2" : "0") << "twice the kills, damage and headshots";
  }
  // The results go back to the menu by themselves after 20 s.
  Frames(60 * 19);
  EXPECT_EQ(a.Scene(), "PlayerGameplayCollection");
  EXPECT_TRUE(Until([&] { return a.Scene() == "MainMenu" && b.Scene() == "MainMenu"; }, 60 * 3));
}

// Two members who kill each other at the same moment: each one's kill arrives after its own
// death, and still reaches the backend and its results.
TEST_F(Match, AKillCreditedAfterTheMembersOwnDeathIsInItsFigures) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  for (int i = 0; i < 4; ++i) {
    Hit(a, b, 20);
    Hit(b, a, 20);
  }
  Frames(5);
  Hit(a, b, 20);
  Hit(b, a, 20);
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayerGameplayCollection" && b.Scene() == "PlayerGameplayCollection"; },
                    60 * 5));
  Frames(10);
  for (Phone* p : {&a, &b}) {
    EXPECT_EQ(p->Text("Kill"), "1");
    EXPECT_EQ(p->Text("Damage"), "0") << "hits sent by hand count no damage";
    backend::Backend& core = p->services->backend->core();
    auto login = core.SignInByCustomIdentifier(p->t->device->app().deviceUniqueIdentifier(), false);
    ASSERT_TRUE(login.ok());
    auto stats = core.ReadPlayerStatistics(login.value().sessionTicket);
    ASSERT_TRUE(stats.ok());
    std::int32_t kills = -1;
    for (const StatisticValue& v : stats.value().statistics)
      if (v.statisticName == "MultiplayerKills") kills = v.value;
    EXPECT_EQ(kills, 1);
  }
}

// Knives and grenades are networked objects judged on the victim's own device: a knife costs
// 20, a grenade's blast 10, whatever rifle is in hand; the thrower counts its damage.
TEST_F(Match, ThrownKnivesAndGrenadesHurtOnTheVictimsDevice) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  {
    DeviceScope scope(*a.t->device);
    GameManager& hub = *GameManager::Instance();
    for (Consumable k : {Consumable::Knife, Consumable::Grenade}) hub.*ConsumableRowOf(k).owned = 2;
  }
  StartMatch({&a, &b});
  struct Case {
    const char* button;
    float health;
    int damage;
  } cases[] = {{"KnifeButton", 80, 20}, {"GrenadeButton", 90, 30}};
  for (const Case& c : cases) {
    {
      DeviceScope scope(*a.t->device);
      GameManager::Instance()->damageInTheScene = 0;
    }
    {
      DeviceScope scope(*b.t->device);
      HealthOf(b, b).health = 100;
    }
    // The knife flies straight at the victim; the grenade is lobbed about 10 units ahead and
    // bursts beside the victim.
    Stand(a, {0, 0, -4}, 0);
    Stand(b, c.health < 85 ? Vector3{0.25f, 0, 4} : Vector3{2, 0, 6}, 180);
    Frames(30);
    a.Tap(AvatarOf(a, a)->gamePlayUI->transform().Find(c.button)->sceneObject());
    Frames(60 * 4);
    EXPECT_FLOAT_EQ(HealthOf(b, b).health, c.health) << c.button;
    DeviceScope scope(*a.t->device);
    EXPECT_EQ(GameManager::Instance()->damageInTheScene, c.damage) << c.button;
    EXPECT_EQ(c.button == std::string("KnifeButton") ? GameManager::Instance()->knifeInitialize
                                                     : GameManager::Instance()->grenadeInitialize,
              1)
        << "one of the two taken for the throw";
  }
}

TEST_F(Match, ABulletJudgedOnTheShootersDeviceHurtsOpponentsButNeverTeammates) {
  // Each case: the two members' "Team" values, the shooter's camera pitch (negative: up),
  // the health the victim is left with and the shooter's headshots. A level view meets the
  // body, one a little up the head.
  struct Case {
    const char* shooterTeam;
    const char* victimTeam;
    float pitch;
    float health;
    int headshots;
  };
  const Case cases[] = {{nullptr, nullptr, 0, 90, 0},
                        {nullptr, nullptr, -2.5f, 80, 1},
                        {"SquadTeam1", "SquadTeam2", 0, 90, 0},
                        {"SquadTeam1", "SquadTeam1", 0, 100, 0},
                        {"SquadTeam1", "SquadTeam1", -2.5f, 100, 0},
                        {"SoloInDuoTeam", "SoloInDuoTeam", 0, 100, 0}};
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  for (const Case& c : cases) {
    SetTeam(a, c.shooterTeam);
    SetTeam(b, c.victimTeam);
    FaceOff(a, b);
    {
      DeviceScope scope(*a.t->device);
      GameManager::Instance()->damageInTheScene = GameManager::Instance()->MulHeadshotInTheScene = 0;
      AvatarOf(a, a)->cameraScript->rotationY = c.pitch;
    }
    Frames(1);  // the camera takes the pitch after the frame's movement
    Fire(a);
    Frames(30);
    EXPECT_FLOAT_EQ(HealthOf(b, b).health, c.health) << (c.shooterTeam ? c.shooterTeam : "no team") << " on "
                                                      << (c.victimTeam ? c.victimTeam : "no team");
    DeviceScope scope(*a.t->device);
    EXPECT_EQ(GameManager::Instance()->damageInTheScene, 100 - c.health);
    EXPECT_EQ(GameManager::Instance()->MulHeadshotInTheScene, c.headshots);
    Frames(60);  // the rifle is ready again
  }
}

// Slot buttons 1 to 3 take the rifles and 4 the bazooka. The switch reaches every copy of the
// avatar, and each device fills the avatar's slots with its own equipped rifles.
TEST_F(Match, ASlotButtonSwitchesTheAvatarsWeaponOnEveryDevice) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  const std::vector<std::int32_t> rifles[] = {{0, 3, 12}, {16, 0, 7}};  // a's and b's
  for (auto [p, equipped] : {std::pair{&a, rifles[0]}, {&b, rifles[1]}}) {
    DeviceScope scope(*p->t->device);
    GameManager::Instance()->equippedWeapon = equipped;
  }
  Own(a, Consumable::Bazooka, 1);  // the bazooka slot is offered only while missiles remain
  StartMatch({&a, &b});
  for (std::int32_t slot : {1, 2, 3, 0}) {
    a.Tap(Control(a, "WeaponSlots/Slot" + std::to_string(slot)));
    Frames(5);
    for (auto [viewer, equipped] : {std::pair{&a, rifles[0]}, {&b, rifles[1]}}) {
      const MultiPlayerAttack& attack = AttackOf(*viewer, a);
      const WeaponManager& weapons = *attack.weaponManager;
      const std::string where = (viewer == &a ? "owner, slot " : "viewer, slot ") + std::to_string(slot);
      EXPECT_EQ(attack.weaponIndex, slot) << where;
      for (std::int32_t r = 0; r < kRifleCount; ++r)
        EXPECT_EQ(weapons.Rifle(r)->activeFlag(), slot < kBazookaSlot && r == equipped[std::size_t(slot) % 3])
            << where << ", rifle " << r;
      EXPECT_EQ(weapons.Bazooka()->activeFlag(), slot == kBazookaSlot) << where;
    }
    DeviceScope scope(*a.t->device);
    const MultiPlayerAttack& own = AttackOf(a, a);
    const bool rifle = slot < kBazookaSlot;
    EXPECT_EQ(AvatarOf(a, a)->joystick->sceneObject().activeFlag(), rifle) << "no walking with the bazooka";
    EXPECT_EQ(Control(a, "CrouchButton").activeFlag(), rifle);
    EXPECT_FLOAT_EQ(AvatarOf(a, a)->standPosition.z, rifle ? -2.5f : -1.55f);
    if (rifle) {
      const RifleStats stats = StatsOf(*GameManager::Instance(), rifles[0][std::size_t(slot)]);
      EXPECT_FLOAT_EQ(own.damage, stats.damage / 2.5f) << slot;
      EXPECT_FLOAT_EQ(own.fireRate, stats.fireRate) << slot;
    }
  }
}

// A missile bursts at the victim: the blast costs 30 health on the victim's own device and
// counts 40 damage for the shooter, unless the two are teammates. A held fire button launches
// one missile.
TEST_F(Match, ABazookaBlastHurtsAnOpponentOnItsOwnDeviceButNeverATeammate) {
  struct Case {
    const char* shooterTeam;
    const char* victimTeam;
    float health;
    int damage;
  };
  const Case cases[] = {{nullptr, nullptr, 70, 40}, {"SquadTeam1", "SquadTeam2", 70, 40}, {"SquadTeam1", "SquadTeam1", 100, 0}};
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  Own(a, Consumable::Bazooka, 3);
  StartMatch({&a, &b});
  a.Tap(Control(a, "WeaponSlots/Slot3"));
  Frames(5);
  std::int32_t missiles = 3;
  for (const Case& c : cases) {
    SetTeam(a, c.shooterTeam);
    SetTeam(b, c.victimTeam);
    FaceOff(a, b);
    {
      DeviceScope scope(*a.t->device);
      GameManager::Instance()->damageInTheScene = 0;
      a.t->device->Subsystem<Input>().Press(Control(a, "FireButton"));
    }
    Frames(20);
    {
      DeviceScope scope(*a.t->device);
      a.t->device->Subsystem<Input>().Release(Control(a, "FireButton"));
    }
    Frames(60 * 2);
    const std::string teams = std::string(c.shooterTeam ? c.shooterTeam : "no team") + " on " +
                              (c.victimTeam ? c.victimTeam : "no team");
    EXPECT_FLOAT_EQ(HealthOf(b, b).health, c.health) << teams;
    EXPECT_FLOAT_EQ(HealthOf(a, a).health, 100) << teams << ": the shooter stands outside the blast";
    DeviceScope scope(*a.t->device);
    EXPECT_EQ(GameManager::Instance()->damageInTheScene, c.damage) << teams;
    EXPECT_EQ(GameManager::Instance()->bazookaInitialize, --missiles) << teams << ": one missile per press";
  }
}

}  // namespace
}  // namespace brakmoor::test
