// The player controller in the arena: walking, crouching and sprinting, turning and the
// camera's pitch, the camera against walls, and footsteps by chapter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/arena_fixture.h"
#include "combat/player/camera_script.h"
#include "combat/weapons/rifle_state.h"
#include "platform/audio/sound_source.h"
#include "platform/physics/collider.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"

namespace brakmoor {
namespace {

using test::ArenaDevice;

CameraScript& CameraOf(ArenaDevice& a) { return *a.world().FindTagged("MainCamera")->FindComponent<CameraScript>(); }
// The source keeps a history of the clips it played with their times; the tests read footsteps
// from that history.
SoundSource& FootstepsOf(ArenaDevice& a) {
  return *a.player->transform().Find("FootSteps")->sceneObject().FindComponent<SoundSource>();
}

// A drag across the look field, held: the pointer goes down in one frame and moves in the next.
void Drag(ArenaDevice& a, Vector2 by) {
  // Starts on the TouchField element itself, so the drag is taken as looking and not as a press on
  // a button or joystick.
  const Vector2 at = *a.input().TouchPoint(a.Ui("TouchField"));
  a.input().PointerDown(5, at);
  a.Frames(1);
  a.input().PointerMove(5, at + by);
  a.Frames(1);
  // Lifts at the point already reached, so the release adds no further movement to the drag.
  a.input().PointerUp(5, at + by);
  a.Frames(1);
}

// Crouching without walking still pulses the animator's Movement flag. It must be read directly
// after the tap, because one more frame clears it while the position stays exactly the same.
TEST(PlayerMovement, StandingStillThenCrouchRaisesMovementForOneFrame) {
  ArenaDevice a;
  const Vector3 start = a.player->transform().position();
  a.Frames(30);
  EXPECT_EQ(a.player->transform().position(), start);
  EXPECT_FALSE(a.animator().ReadBool("Movement"));
  EXPECT_TRUE(FootstepsOf(a).history().empty());

  a.Tap("CrouchButton");
  EXPECT_TRUE(a.animator().ReadBool("Movement"));
  EXPECT_TRUE(a.animator().ReadBool("Crouch"));
  a.Frames(1);
  EXPECT_FALSE(a.animator().ReadBool("Movement"));
  EXPECT_EQ(a.player->transform().position(), start);
}

// JoystickMode is an index in the order of `sticks`. For each mode exactly that stick may be
// active, and the fixture's joystick() must resolve to the same object before its input is trusted
// to move the player.
TEST(PlayerMovement, TheJoystickSettingChoosesTheJoystickThatMoves) {
  const char* sticks[] = {"FixedJoystick", "FloatingJoystick", "VariableJoystick"};
  for (int mode = 0; mode < 3; ++mode) {
    ArenaDevice a([&](GameManager& hub) { hub.JoystickMode = mode; });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.Ui(sticks[i]).activeFlag(), i == mode) << mode;
    ASSERT_EQ(&a.joystick().sceneObject(), &a.Ui(sticks[mode]));
    a.input().HoldJoystick(a.joystick(), {1, 0});
    a.Frames(30);
    // Half a second at the walking speed of 4 would cover about 2 units; 1.5 leaves room for the
    // first frames.
    EXPECT_GT(a.player->transform().position().x, 1.5f) << mode;
  }
}

// The joystick stays held from start to end, so standing still can come only from the firing
// state, and walking must resume without new input once that state is left.
TEST(PlayerMovement, AFiringStateStopsWalkingButNotTurningOrPitching) {
  ArenaDevice a;
  a.input().HoldJoystick(a.joystick(), {0, 1});
  a.Frames(10);
  const Vector3 walked = a.player->transform().position();
  EXPECT_GT(walked.z, 0.5f) << "the joystick walks the player forward";

  a.Press("FireButton");
  // The animator needs a few frames to reach the firing state. `held` is taken after that, since
  // any step walked before it would break the exact comparison of positions below.
  a.Frames(3);
  ASSERT_EQ(a.animator().CurrentStateName(), "Bullet Fire");
  const Vector3 held = a.player->transform().position();
  const float yaw = a.player->transform().eulerAngles().y;
  Drag(a, {200, 100});
  a.Frames(5);
  // Checked again after the drag and the extra frames: an unchanged position proves nothing if the
  // state had already ended.
  ASSERT_EQ(a.animator().CurrentStateName(), "Bullet Fire");
  EXPECT_EQ(a.player->transform().position(), held);
  EXPECT_TRUE(a.animator().ReadBool("Aiming"));
  // A sideways drag of 200 turns the player by 200 * 1/60 * 4, about 13.33 degrees.
  EXPECT_NEAR(a.player->transform().eulerAngles().y - yaw, 200 * (1 / 60.0f) * 4, 1e-3);
  EXPECT_LT(CameraOf(a).rotationY, 0) << "an upward drag pitches the camera up";

  a.Release("FireButton");
  a.Frames(30);
  EXPECT_NE(a.animator().CurrentStateName(), "Bullet Fire");
  EXPECT_FALSE(a.animator().ReadBool("Aiming"));
  EXPECT_GT(Distance(a.player->transform().position(), held), 0.5f) << "walking resumes after the firing state";
}

// Holds one stick direction long enough to reach the obstacle, then checks that the capsule stayed
// inside the yard, did not rise or sink, and came to rest touching the surface.
TEST(PlayerMovement, WallsAndCoverStopThePlayerWhoSlidesAlongThem) {
  struct Case {
    const char* name;
    Vector2 stick;
    Vector3 stopsAt;  // where the capsule's edge meets what stops it (0: not that axis)
  };
  // Distance from the arena's centre to the inner face of its walls, the same on both axes.
  constexpr float kWallInside = kArenaSize / 2 - 0.5f;
  const Case cases[] = {
      {"forward, into the cover", {0, 1}, {0, 0, 8 - 0.3f}},
      {"back, into the south wall", {0, -1}, {0, 0, -kWallInside}},
      {"right, into the east wall", {1, 0}, {kWallInside, 0, 0}},
      {"along the west wall after meeting it", {-1, 0.5f}, {-kWallInside, 0, kWallInside}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArenaDevice a;
    const float r = a.Get<CapsuleVolume>().radius;
    a.input().HoldJoystick(a.joystick(), c.stick);
    // Long enough for the diagonal case to meet the west wall and then slide along it until the
    // north wall stops it too.
    a.Seconds(20);
    const Vector3 at = a.player->transform().position();
    EXPECT_LE(std::fabs(at.x), kWallInside - r + 1e-3f) << "inside the yard";
    EXPECT_LE(std::fabs(at.z), kWallInside - r + 1e-3f) << "inside the yard";
    EXPECT_NEAR(at.y, 0, 1e-4f);
    // Stopped at the surface, not short of it.
    if (c.stopsAt.x != 0) {
      // The centre rests one radius short of the surface, on the yard's side: copysign subtracts
      // the radius for a positive wall coordinate and adds it for a negative one.
      EXPECT_NEAR(at.x, c.stopsAt.x - std::copysign(r, c.stopsAt.x), 0.05f);
    }
    if (c.stopsAt.z != 0) {
      EXPECT_NEAR(at.z, c.stopsAt.z - std::copysign(r, c.stopsAt.z), 0.05f);
    }
  }
}

// Drags straight up or down and compares the camera's pitch with the animator's AimAngle, which
// has the opposite sign so that aiming up reads as positive.
TEST(PlayerMovement, PitchIsClampedAndAimAngleIsItsNegative) {
  struct Case {
    float dy;
    float pitch;
  };
  // A drag of 30 pitches by -30 * 1/60 * 4 = -2 degrees and one of -45 by 3. A drag of 5000 would
  // give about -333, so it shows the limit of 26 either way.
  const Case cases[] = {{5000, -26}, {-5000, 26}, {30, -30 * (1 / 60.0f) * 4}, {-45, 45 * (1 / 60.0f) * 4}};
  for (const Case& c : cases) {
    ArenaDevice a;
    Drag(a, {0, c.dy});
    EXPECT_NEAR(CameraOf(a).rotationY, c.pitch, 1e-4) << c.dy;
    EXPECT_NEAR(a.animator().ReadFloat("AimAngle"), -c.pitch, 1e-4) << c.dy;
  }
}

TEST(PlayerMovement, CrouchOverridesSprintAndSprintResumesOnStandingUp) {
  ArenaDevice a;
  PlayerMovement& m = a.Get<PlayerMovement>();
  auto* capsule = a.player->FindComponent<CapsuleVolume>();
  struct Step {
    const char* tap;
    bool crouch, sprint;
    float speed, height;
  };
  // The rows are one continuous sequence: each tap acts on the state the previous row left. Sprint
  // stays set through the crouch with speed 2, which is why standing up returns to 7 without
  // another tap on SprintButton.
  const Step steps[] = {
      {"SprintButton", false, true, 7, 1.7f}, {"CrouchButton", true, true, 2, 1.22f},
      {"SprintButton", true, true, 2, 1.22f},  // ignored while crouched
      {"CrouchButton", false, true, 7, 1.7f}, {"SprintButton", false, false, 4, 1.7f},
  };
  for (const Step& s : steps) {
    a.Tap(s.tap);
    SCOPED_TRACE(s.tap);
    EXPECT_EQ(m.Crouch, s.crouch);
    EXPECT_EQ(m.Sprint, s.sprint);
    EXPECT_EQ(m.speed, s.speed);
    EXPECT_EQ(capsule->height, s.height);
    EXPECT_EQ(a.animator().ReadBool("Sprint"), s.sprint);
    // The button's colour follows the Sprint flag, not the speed, so it keeps the sprint colour
    // while crouched.
    EXPECT_EQ(m.SprintImage->color, s.sprint ? m.sprintColor : m.walkColor);
  }
  // Sprinting speed is what the joystick gives: 7 units per second at full deflection.
  a.Tap("SprintButton");
  a.input().HoldJoystick(a.joystick(), {0, 1});
  // The first frame of input is left out of the measurement, so the next 60 frames are one full
  // second at sprinting speed.
  a.Frames(1);
  const float z0 = a.player->transform().position().z;
  a.Frames(60);
  EXPECT_NEAR(a.player->transform().position().z - z0, 7, 0.01f);
}

TEST(CameraScript, AWallBehindThePlayerPullsTheCameraInFrontOfIt) {
  // With the wall, the camera stands 0.2 in front of the face along z, at -1.55, while x stays at
  // the meeting point 0.375. The clearance is therefore not taken along the sight line.
  struct Case {
    bool wall;
    Vector3 camera;
  };
  // Player at the origin facing +Z; look target 1.45 up; standing offset (0.6, 0.55, -2.5).
  // The line from (0, 2, -0.5) to (0.6, 2, -2.5) meets the wall's face z = -1.75 at x = 0.375.
  const Case cases[] = {{false, {0.6f, 2, -2.5f}}, {true, {0.375f, 2, -1.75f + 0.2f}}};
  for (const Case& c : cases) {
    ArenaDevice a;
    if (c.wall) {
      SceneObject& wall = a.world().CreateObject("Wall");
      wall.transform().SetPosition({0, 2, -2});
      // Half a unit deep and centred at z = -2, so the face towards the player lies at -1.75,
      // between the look target and the camera's usual place.
      wall.Attach<BoxVolume>(Vector3{10, 4, 0.5f});
    }
    a.Frames(2);
    const Vector3 at = a.world().FindTagged("MainCamera")->transform().position();
    EXPECT_NEAR(at.x, c.camera.x, 1e-4) << c.wall;
    EXPECT_NEAR(at.y, c.camera.y, 1e-4) << c.wall;
    EXPECT_NEAR(at.z, c.camera.z, 1e-4) << c.wall;
  }
}

// The chapter picks the ground's clip set, and crouching picks its slow variant and the longer
// interval of 0.5 seconds.
TEST(PlayerMovement, FootstepsFollowTheChapterAndTheCrouch) {
  struct Case {
    int chapter;
    bool crouch;
    const char* set;
    float interval;
  };
  const Case cases[] = {
      {1, false, "Dirt_Fast_", 0.4f},    {3, false, "Grass_Fast_", 0.4f},  {3, true, "Grass_Slow_", 0.5f},
      {6, false, "Concret_Fast_", 0.4f}, {5, true, "Concret_Slow_", 0.5f},
  };
  for (const Case& c : cases) {
    ArenaDevice a([&](GameManager& hub) { hub.CampChap = c.chapter; });
    if (c.crouch) a.Tap("CrouchButton");
    a.input().HoldJoystick(a.joystick(), {0.5f, 0.5f});
    a.Seconds(3);
    const auto& history = FootstepsOf(a).history();
    // Also guards the indexing of history[2] below.
    ASSERT_GE(history.size(), 4u) << c.set;
    // rfind with position 0 tests for a prefix, so any numbered clip of the set is accepted.
    for (const auto& played : history) EXPECT_EQ(played.clip.rfind(c.set, 0), 0u) << played.clip;
    // A step comes on the first frame after more than the interval of walking.
    const double gap = history[2].time - history[1].time;
    // The interval is a lower bound; the upper one allows a frame and a half of lateness, so 0.4
    // seconds may measure up to 0.425.
    EXPECT_GE(gap, c.interval - 1e-5) << c.set;
    EXPECT_LT(gap, c.interval + 1.5 / 60) << c.set;
  }
}

TEST(PlayerCharacter, EveryVisiblePartHasAShapeToDraw) {
  for (int character = 0; character < 4; ++character) {
    ArenaDevice a([&](GameManager& hub) { hub.equippedAvatar = character; });
    EXPECT_EQ(a.player->name(), kPlayerTemplates[character]);
    EXPECT_NE(a.player->FindComponent<Figure>(), nullptr);  // the body, posed by its animation
    for (const char* part : {"RightHand/HandKnife", "WeaponManager/Consumables/Bazooka"})
      EXPECT_NE(a.player->transform().Find(part)->sceneObject().FindComponent<PrimitiveMesh>(), nullptr) << part;
    // The count is the same for all four characters: a template that lacks one of the 17 rifle
    // states fails here.
    EXPECT_EQ(a.player->FindComponentsBelow<RifleState>(true).size(), 17u);
  }
}

}  // namespace
}  // namespace brakmoor
