// A script drives the character in the arena as a player would.
#include <gtest/gtest.h>

#include "combat/arena_fixture.h"
#include "platform/script/script_runner.h"

namespace brakmoor {
namespace {

// Plays a text script against the real arena scene: each Step is followed by one frame, so waits
// and held buttons run on simulated time.
TEST(ArenaScript, WalksTurnsAndFiresByScript) {
  // At a fire rate of 8, holding FireButton for half a second spends four rounds, hence the
  // script's 26 left of 30.
  test::ArenaDevice a([](GameManager& hub) { hub.ak101.fireRate = 8; });
  const Vector3 start = a.player->transform().position();
  ScriptRunner script(*a.t.device, R"(
    expect-active "Soldier/GamePlay UI/FixedJoystick" true
    expect-active "Soldier/GamePlay UI/FloatingJoystick" false
    joystick 0 1
    wait 1
    joystick 0 0
    look 90 0
    press FireButton
    wait 0.5
    release FireButton
    expect-text "Soldier/GamePlay UI/WeaponSlots/Slot0/Amount" 26
    expect-text "Soldier/GamePlay UI/WeaponSlots/Slot0/ClipSize" /30
    click CrouchButton
  )");
  ScriptRunner::Status status = ScriptRunner::Status::Running;
  // The cap of 600 frames turns a script that never finishes into a failed assertion instead of a
  // hang.
  for (int i = 0; i < 600 && status == ScriptRunner::Status::Running; ++i) {
    status = script.Step();
    a.Frames(1);
  }
  ASSERT_EQ(status, ScriptRunner::Status::Finished) << script.error();
  EXPECT_GT(a.player->transform().position().z - start.z, 3.5f);
  // `look 90 0` is a drag distance, not an angle: 90 * 1/60 * 4 turns the player 6 degrees.
  EXPECT_NEAR(a.player->transform().eulerAngles().y, 90 * (1 / 60.0f) * 4, 1e-3);
  EXPECT_TRUE(a.Get<PlayerMovement>().Crouch);
}

}  // namespace
}  // namespace brakmoor
