// The match with several devices in one process: each member drives its own avatar and the
// others' devices show it from its view stream; hits end on the victim's device, deaths and
// wins write the match's figures, and every member reaches the results scene and the menu.

#include <algorithm>
#include <array>
#include <cmath>

#include "combat/player/crosshair.h"
#include "combat/player/hit_marker.h"
#include "combat/player/hurt_indicator.h"
#include "combat/weapons/consumable_table.h"
#include "multiplayer/match/avatar_view.h"
#include "multiplayer/match/multi_player_attack.h"
#include "multiplayer/match/multi_player_camera_script.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_ui.h"
#include "multiplayer/match/multi_player_weapon_manager.h"
#include "platform/animation/animation_controller.h"
#include "multiplayer/player_room_manager.h"
#include "platform/camera.h"
#include "platform/clients/match_rules.h"
#include "platform/clients/room_client.h"
#include "platform/ui/joystick.h"
#include "services/backend/backend_core.h"
#include "services/rooms/embedded_network.h"
#include "services/rooms/room_core.h"
#include "state/rifle_catalogue.h"
#include "support/menu_phones.h"

namespace brakmoor::test {
namespace {

TEST(AvatarView, PacksEveryPartIntoExactWholeNumbers) {
  const AvatarView cases[] = {
      {0, 0, 0, 0, 0, false, 2.25f, false, false, 100, false},
      {-34.5f, 33.25f, 359, -1, 1, true, -23.75f, true, false, 0, true},
      {12.03f, -7.5f, 181.4f, 0.33f, -0.66f, false, 28.25f, false, true, 57, false},
  };
  for (const AvatarView& v : cases) {
    const PackedAvatarView p = PackAvatarView(v);
    for (float f : {p.place, p.look, p.state}) {
      EXPECT_EQ(f, std::floor(f));
      EXPECT_LT(f, 16777216.0f);
    }
    const AvatarView back = UnpackAvatarView(p);
    EXPECT_NEAR(back.x, v.x, 0.02f);
    EXPECT_NEAR(back.z, v.z, 0.02f);
    EXPECT_NEAR(std::fmod(back.yaw - v.yaw + 540.0f, 360.0f) - 180.0f, 0, 0.71f) << v.yaw;
    EXPECT_NEAR(back.vertical, v.vertical, 0.17f);
    EXPECT_NEAR(back.horizontal, v.horizontal, 0.17f);
    EXPECT_EQ(back.moving, v.moving);
    EXPECT_NEAR(back.aim, v.aim, 0.51f);
    EXPECT_EQ(back.crouch, v.crouch);
    EXPECT_EQ(back.sprint, v.sprint);
    EXPECT_NEAR(back.health, v.health, 0.5f);
    EXPECT_EQ(back.dead, v.dead);
  }
  // Past the grid the place holds at its edge; a living avatar never reads as 0 health.
  EXPECT_NEAR(UnpackAvatarView(PackAvatarView({500, -500})).x, 64, 0.01f);
  AvatarView scratched;
  scratched.health = 0.3f;
  EXPECT_EQ(UnpackAvatarView(PackAvatarView(scratched)).health, 1);
}

// An update is the place, and the look and the state only around their changes and in every
// tenth update; what an update leaves out keeps its last value on the receiving side.
TEST(AvatarView, UnchangedPartsAreLeftOutBetweenRefreshesAndKeptByTheReader) {
  AvatarViewWriter writer;
  AvatarView v;
  std::vector<std::size_t> sizes;
  AvatarView shown;
  for (int i = 0; i < 25; ++i) {
    v.x = 0.1f * static_cast<float>(i);  // walking all along
    if (i == 13) v.yaw = 90;
    if (i == 14) v.dead = true;
    ViewStream s;
    for (float f : writer.Next(v)) s.Write(f);
    sizes.push_back(s.values().size());
    const auto read = ReadAvatarView(s, shown);
    ASSERT_TRUE(read) << i;
    shown = *read;
    EXPECT_NEAR(shown.x, v.x, 0.02f) << i;
  }
  // Whole at 0, 10 and 20; the first values, the turn at 13 and the fall at 14 each go
  // twice more.
  const std::vector<std::size_t> expected = {3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 3, 3, 2, 1, 1, 1, 3, 1, 1, 1, 1};
  EXPECT_EQ(sizes, expected);
  EXPECT_NEAR(shown.yaw, 90, 1);
  EXPECT_TRUE(shown.dead);

  // Values that are not an update of ours are none, and leave nothing half read.
  const float place = PackAvatarView({}).place, look = PackAvatarView({}).look, state = PackAvatarView({}).state;
  const std::vector<std::vector<float>> bad = {
      {}, {1.5f}, {-1.0f}, {16777216.0f}, {place, look, look}, {place, state, 3u << 22},
      {place, float(1u << 22 | 7u << 8)}, {place, float(2u << 22 | 101u << 3)}};
  for (const auto& values : bad) {
    ViewStream s;
    for (float f : values) s.Write(f);
    EXPECT_FALSE(ReadAvatarView(s, {})) << values.size();
  }
}

// The room service lets through every hit a match bullet makes, at every rifle's rate.
TEST(MatchHitClaims, CoverEveryBulletAtTheFastestRiflesRate) {
  const MatchRules& match = ShippedMatchRules();
  const rooms::HitClaimRules rules = rooms::HitClaimsOf(match);
  EXPECT_EQ(rules.method, "TakeDamage");
  EXPECT_EQ(rules.deathMethod, "CountKill");
  for (float d : {match.rifle.carried, match.rifle.HeadshotDamage(match.rifle.carried)})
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
  // The aiming and hit feedback on `p`'s own avatar.
  static Crosshair& CrosshairOf(Phone& p) { return *AvatarOf(p, p)->sceneObject().FindComponentBelow<Crosshair>(); }
  static HitMarker& MarkerOf(Phone& p) { return *AvatarOf(p, p)->sceneObject().FindComponentBelow<HitMarker>(); }
  static HurtIndicator& HurtOf(Phone& p) {
    return *AvatarOf(p, p)->sceneObject().FindComponentBelow<HurtIndicator>(true);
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
  // A statistic of `p`'s player as the backend holds it.
  static std::int32_t Statistic(Phone& p, const std::string& name) {
    backend::Backend& core = p.services->backend->core();
    auto login = core.SignInByCustomIdentifier(p.t->device->app().deviceUniqueIdentifier(), false);
    if (!login.ok()) return -1;
    auto stats = core.ReadPlayerStatistics(login.value().sessionTicket);
    if (!stats.ok()) return -1;
    for (const StatisticValue& v : stats.value().statistics)
      if (v.statisticName == name) return v.value;
    return 0;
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

// The other devices see where an avatar aims and see it fall when it dies.
TEST_F(Match, OthersSeeAnAvatarAimUpAndFallWhenItDies) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  const AnimationController& shown = *AvatarOf(b, a)->sceneObject().FindComponent<AnimationController>();
  const Transform& hand = *AvatarOf(b, a)->transform().Find("RightHand");
  EXPECT_NEAR(hand.forward().y, 0, 0.05f) << "held level at the start";
  {
    DeviceScope scope(*a.t->device);
    AvatarOf(a, a)->cameraScript->aimAngelRotationY = 20;
  }
  Frames(30);
  EXPECT_NEAR(shown.ReadFloat("AimAngle"), 22.25f, 1.1f);
  EXPECT_NEAR(hand.forward().y, std::sin(20 * 3.14159f / 180), 0.03f) << "what it holds points up";

  EXPECT_FALSE(shown.IsInState(0, "Death"));
  for (int i = 0; i < 5; ++i) Hit(b, a, 20);
  EXPECT_TRUE(Until([&] { return shown.IsInState(0, "Death"); }, 30));
}

// Pausing covers the member's own controls; the match goes on beneath it.
TEST_F(Match, PauseCoversTheControlsWhileTheMatchGoesOn) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  Transform& controls = AvatarOf(a, a)->gamePlayUI->transform();
  SceneObject& screen = controls.Find("PauseScreen")->sceneObject();
  EXPECT_FALSE(screen.activeFlag());
  a.Tap(controls.Find("PauseButton")->sceneObject());
  Frames(2);
  EXPECT_TRUE(screen.activeFlag());
  EXPECT_EQ(a.t->device->time().timeScale, 1);
  Hit(b, a, 20);
  Frames(5);
  EXPECT_FLOAT_EQ(HealthOf(a, a).health, 80);
  a.Tap(screen.transform().Find("ResumeButton")->sceneObject());
  Frames(2);
  EXPECT_FALSE(screen.activeFlag());
}

// A member whose match scene stands later than the others' gets the buffered calls of the
// avatars already there in the order they were sent, and so sees the weapon now in hand.
TEST_F(Match, AMemberWhoseMatchStartsLateSeesTheWeaponNowInHand) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  for (Phone* p : {&a, &b}) {
    OpenMultiplayer(*p);
    p->Tap("QuickMatchButton");
    ASSERT_TRUE(Until([&] { return p->client().InRoom(); }));
  }
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayersLobby" && b.Scene() == "PlayersLobby"; }));
  Phone& host = a.client().IsHost() ? a : b;
  Phone& late = &host == &a ? b : a;
  {
    DeviceScope scope(*host.t->device);
    host.client().LoadRoomScene("PlayerRoom");
  }
  // Only the host plays on: it spawns its avatar and changes weapons twice.
  auto hostFrames = [&](int n) {
    for (int i = 0; i < n; ++i) host.t->device->RunFrame();
  };
  for (int i = 0; i < 30 && !AvatarOf(host, host); ++i) hostFrames(1);
  ASSERT_NE(AvatarOf(host, host), nullptr);
  hostFrames(2);
  MultiPlayerUI& controls = *AvatarOf(host, host)->sceneObject().FindComponent<MultiPlayerUI>();
  for (std::int32_t slot : {2, 1}) {
    DeviceScope scope(*host.t->device);
    controls.TriggerChangeWeapon(slot);
    hostFrames(40);  // past the switch's animation
  }
  EXPECT_EQ(AvatarOf(host, host)->sceneObject().FindComponent<MultiPlayerAttack>()->weaponIndex, 1);
  EXPECT_NE(late.Scene(), "PlayerRoom");

  ASSERT_TRUE(Until([&] { return late.Scene() == "PlayerRoom" && AvatarOf(late, host); }));
  Frames(2);
  EXPECT_EQ(AvatarOf(late, host)->sceneObject().FindComponent<MultiPlayerAttack>()->weaponIndex, 1);
  {
    DeviceScope scope(*late.t->device);
    EXPECT_EQ(PlayerRoomManager::Instance()->TotalPlayer, 2);
  }
}

TEST_F(Match, AKilledMemberWritesItsFiguresAndTheLastOneWins) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  const std::int32_t diamonds = Statistic(a, "Diamond");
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
    EXPECT_EQ(MarkerOf(a).raised[static_cast<std::size_t>(HitKind::Kill)], 1) << "the killer's kill marker, once";
  }
  {
    DeviceScope scope(*b.t->device);
    EXPECT_EQ(GameManager::Instance()->rankInTheScene, 2);
  }
  EXPECT_EQ(b.Text("PlayerStatusText"), a.client().MemberName() + " Killed To " + b.client().MemberName());

  // The dead member leaves after 3 s for the results; the survivor is alone and wins 5 s later.
  ASSERT_TRUE(Until([&] { return b.Scene() == "PlayerGameplayCollection"; }, 60 * 5));
  // The kill notice stays its 5 s on the survivor's screen though the victim has gone.
  ASSERT_TRUE(Until([&] { return AvatarOf(a, b) == nullptr; }, 60));
  EXPECT_TRUE(a.Active("PlayerStatusText"));
  ASSERT_TRUE(Until([&] { return !a.Active("PlayerStatusText"); }, 60 * 2));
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
  EXPECT_EQ(std::to_string(Statistic(a, "Diamond") - diamonds), a.Text("Reward")) << "the reward shown is what was added";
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
    EXPECT_FALSE(p->Active("winnerText")) << "the last two both died: nobody won";
    EXPECT_EQ(Statistic(*p, "MultiplayerKills"), 1);
    EXPECT_EQ(Statistic(*p, "MultiplayerWins"), 0);
    EXPECT_EQ(Statistic(*p, "MultiplayerMatches"), 1);
  }
}

// A device carries its consumables from its own avatar's set-up only: another avatar's set-up
// arriving later (a member whose scene started late) hands back nothing already used.
TEST_F(Match, ConsumablesUsedBeforeAnotherAvatarArrivesStayUsed) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  Own(a, Consumable::MedicineKit, 3);
  StartMatch({&a, &b});
  DeviceScope scope(*a.t->device);
  GameManager& hub = *GameManager::Instance();
  ASSERT_EQ(hub.medicineInitialize, 3);
  MultiPlayerHealth& mine = HealthOf(a, a);
  mine.health = 40;
  mine.OnHealthHealing();
  ASSERT_EQ(hub.medicineInitialize, 2);
  auto* theirs = AvatarOf(a, b)->sceneObject().FindComponentBelow<MultiPlayerWeaponManager>(true);
  ASSERT_NE(theirs, nullptr);
  theirs->RPC_InitializeWeapon();  // as its buffered set-up arrives
  EXPECT_EQ(hub.medicineInitialize, 2);
  EXPECT_EQ(theirs->firstWeapon, hub.equippedWeapon[0]) << "its slots are still filled from this device's rifles";
}

// The figures go out at the moment of death: a member whose connection ends in the seconds
// before it would have left keeps them.
TEST_F(Match, AMemberDisconnectedRightAfterItsDeathKeepsItsFigures) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  StartMatch({&a, &b});
  for (int i = 0; i < 5; ++i) Hit(a, b, 20);
  ASSERT_TRUE(Until([&] { return HealthOf(b, b).playerDied; }));
  {
    DeviceScope scope(*b.t->device);
    b.client().Disconnect();
  }
  ASSERT_TRUE(Until([&] { return b.Scene() == "MainMenu"; }, 60 * 5));
  Frames(10);
  EXPECT_EQ(Statistic(b, "MultiplayerMatches"), 1);
  EXPECT_EQ(Statistic(b, "MultiplayerRank"), 2);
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
    SCOPED_TRACE(std::string(c.shooterTeam ? c.shooterTeam : "no team") + " on " +
                 (c.victimTeam ? c.victimTeam : "no team") + (c.headshots ? ", at the head" : ""));
    SetTeam(a, c.shooterTeam);
    SetTeam(b, c.victimTeam);
    FaceOff(a, b);
    const std::array<int, 3> markedBefore = MarkerOf(a).raised;
    {
      DeviceScope scope(*a.t->device);
      GameManager::Instance()->damageInTheScene = GameManager::Instance()->MulHeadshotInTheScene = 0;
      AvatarOf(a, a)->cameraScript->rotationY = c.pitch;
    }
    Frames(1);  // the camera takes the pitch after the frame's movement
    const bool hurts = c.health < 100;
    EXPECT_EQ(CrosshairOf(a).aim().onTarget, hurts) << "red on an opponent, not on a teammate";
    Fire(a);
    Frames(30);
    EXPECT_FLOAT_EQ(HealthOf(b, b).health, c.health);
    // The shooter's marker, once, of the hit's kind; the victim's edge toward the shooter ahead.
    std::array<int, 3> marked = markedBefore;
    if (hurts) marked[static_cast<std::size_t>(c.headshots ? HitKind::Headshot : HitKind::Hit)] += 1;
    EXPECT_EQ(MarkerOf(a).raised, marked);
    if (hurts) {
      DeviceScope scope(*b.t->device);
      EXPECT_GT(HurtOf(b).HitStrength(HurtIndicator::Top), 0.3f);
      EXPECT_EQ(HurtOf(b).HitStrength(HurtIndicator::Bottom), 0);
    }
    DeviceScope scope(*a.t->device);
    EXPECT_EQ(GameManager::Instance()->damageInTheScene, 100 - c.health);
    EXPECT_EQ(GameManager::Instance()->MulHeadshotInTheScene, c.headshots);
    Frames(60);  // the rifle is ready again
  }
}

// A DUO room plays two against two: teammates cannot hurt each other, and when one of the
// other team has died and gone, the two who have one opponent left win.
TEST_F(Match, ADuoRoomPlaysTwoAgainstTwoAndTheTeamFacingOneOpponentWins) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  Phone& c = AddPhone();
  Phone& d = AddPhone();
  CreateCustomRoom(a, "Duo", 0, 1);
  for (Phone* p : {&b, &c, &d}) {
    JoinFromList(*p, "Duo");
    ASSERT_TRUE(Until([&] { return p->client().InRoom(); }));
  }
  auto team = [&](Phone& p) {
    for (const RoomMember& m : a.client().ThisRoom()->members)
      if (m.number == p.client().LocalMemberNumber()) return StringProperty(m.properties, "Team").value_or("");
    return std::string();
  };
  ASSERT_TRUE(Until([&] {
    return team(a) == "DuoTeam1" && team(b) == "DuoTeam1" && team(c) == "DuoTeam2" && team(d) == "DuoTeam2";
  }));
  {
    DeviceScope scope(*a.t->device);
    a.client().LoadRoomScene("PlayerRoom");
  }
  ASSERT_TRUE(Until([&] {
    for (Phone* p : {&a, &b, &c, &d})
      if (p->Scene() != "PlayerRoom" || Avatars(*p).size() != 4) return false;
    return true;
  }));

  // One shot each at a teammate and at an opponent, standing where the other two are not.
  Stand(d, {10, 0, 10}, 0);
  for (auto [target, left] : {std::pair{&b, 100.0f}, {&c, 90.0f}}) {
    Stand(a, {0, 0, -4}, 0);
    for (Phone* p : {&b, &c}) Stand(*p, p == target ? Vector3{0.25f, 0, 4} : Vector3{-10, 0, 10}, 180);
    Frames(30);
    Fire(a);
    Frames(30);
    EXPECT_FLOAT_EQ(HealthOf(*target, *target).health, left) << team(*target);
    Frames(60);
  }

  for (int i = 0; i < 5; ++i) Hit(a, c, 20);
  ASSERT_TRUE(Until([&] { return c.Scene() == "PlayerGameplayCollection"; }, 60 * 5));
  ASSERT_TRUE(Until([&] { return a.Logged("You Win") && b.Logged("You Win"); }, 60));
  EXPECT_FALSE(d.Logged("You Win")) << "two opponents are still in the room";
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayerGameplayCollection" && b.Scene() == "PlayerGameplayCollection"; },
                    60 * 10));
  Frames(2);
  for (Phone* p : {&a, &b}) EXPECT_EQ(p->Text("Rank"), "#1");
  EXPECT_EQ(c.Text("Rank"), "#4");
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

// The reload lives on the owner's device only, so a switch the owner refuses must reach no
// other copy of the avatar either.
TEST_F(Match, ASlotSwitchRefusedWhileReloadingChangesNoCopy) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  for (Phone* p : {&a, &b}) {
    DeviceScope scope(*p->t->device);
    GameManager::Instance()->equippedWeapon = {0, 3, 12};  // slot 1 is offered
  }
  StartMatch({&a, &b});
  {
    DeviceScope scope(*a.t->device);
    AttackOf(a, a).FirstWeaponAmount = 1;
  }
  Fire(a);  // the last bullet starts the reload
  ASSERT_TRUE(AttackOf(a, a).IsReloading);
  a.Tap(Control(a, "WeaponSlots/Slot1"));
  Frames(5);
  for (Phone* viewer : {&a, &b}) EXPECT_EQ(AttackOf(*viewer, a).weaponIndex, 0) << (viewer == &a ? "owner" : "viewer");
  Frames(60 * 3);  // the reload is over
  a.Tap(Control(a, "WeaponSlots/Slot1"));
  Frames(5);
  for (Phone* viewer : {&a, &b}) EXPECT_EQ(AttackOf(*viewer, a).weaponIndex, 1) << (viewer == &a ? "owner" : "viewer");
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

// A match played by a table of other damages: the shots and the knife deal and count what the
// table says on every device, and the room service, checking by the same table, drops the old
// damage and lets the new one through.
TEST_F(Match, AChangedTableOfRulesIsFollowedByTheHitsAndByTheRoom) {
  MatchRules rules = ShippedMatchRules();
  rules.rifle.applied = rules.rifle.carried = 12;
  rules.rifle.counted = 11;
  rules.rifle.headshotCounted = 23;
  rules.knife.applied = rules.knife.carried = 25;
  rules.knife.counted = 26;
  rooms::EmbeddedNetworkOptions o;
  o.core.roomListInterval = 0;
  o.core.limits.hitClaims = rooms::HitClaimsOf(rules);
  const std::shared_ptr<rooms::EmbeddedNetwork> network = rooms::EmbeddedNetwork::Make(std::move(o));
  const auto wire = [&](TestDevice& t, std::string* error) {
    auto s = WireTestServices(t, error);
    if (!s) return s;
    t.device->Provide(std::make_shared<MatchRules>(rules));
    RoomServiceClientOptions options;
    options.appVersion = t.device->app().version();
    s->rooms = std::make_shared<EmbeddedRoomClient>(*t.device, network, options);
    t.device->Provide<RoomClient>(s->rooms);
    return s;
  };
  Phone& a = AddPhone("", wire);
  Phone& b = AddPhone("", wire);
  Own(a, Consumable::Knife, 1);
  StartMatch({&a, &b});
  auto aim = [&](float pitch) {
    {
      DeviceScope scope(*a.t->device);
      GameManager::Instance()->damageInTheScene = GameManager::Instance()->MulHeadshotInTheScene = 0;
      AvatarOf(a, a)->cameraScript->rotationY = pitch;
    }
    Frames(1);
  };
  auto counted = [&] {
    DeviceScope scope(*a.t->device);
    return std::pair(GameManager::Instance()->damageInTheScene, GameManager::Instance()->MulHeadshotInTheScene);
  };

  struct Shot {
    float pitch, health;
    std::int32_t damage, headshots;
  } shots[] = {{0, 88, 11, 0}, {-2.5f, 76, 23, 1}};
  for (const Shot& shot : shots) {
    FaceOff(a, b);
    aim(shot.pitch);
    Fire(a);
    Frames(30);
    EXPECT_FLOAT_EQ(HealthOf(b, b).health, shot.health) << shot.pitch;
    EXPECT_FLOAT_EQ(HealthOf(a, b).health, shot.health) << shot.pitch << ": as the shooter sees it";
    EXPECT_EQ(counted(), std::pair(shot.damage, shot.headshots)) << shot.pitch;
    Frames(60);  // the rifle is ready again
  }

  const auto dropped = [&] { return network->WithCore([](rooms::RoomCore& c) { return c.stats().implausibleHits; }); };
  ASSERT_EQ(dropped(), 0u);
  Hit(a, b, 10);  // the damage of the shipped rifle
  Frames(10);
  EXPECT_FLOAT_EQ(HealthOf(b, b).health, 76);
  EXPECT_EQ(dropped(), 1u);
  Hit(a, b, 12);
  Frames(10);
  EXPECT_FLOAT_EQ(HealthOf(b, b).health, 64);

  FaceOff(a, b);
  aim(0);
  a.Tap(Control(a, "KnifeButton"));
  Frames(60 * 4);
  EXPECT_FLOAT_EQ(HealthOf(b, b).health, 75);
  EXPECT_EQ(counted().first, 26);
  EXPECT_EQ(dropped(), 1u);
}

}  // namespace
}  // namespace brakmoor::test
