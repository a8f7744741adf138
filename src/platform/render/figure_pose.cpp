/*
 * Turns a figure's animation state into joint angles, and the angles into primitive meshes
 * appended to the frame. The controller's current state picks a pose and its clock drives that
 * pose's formulas, so nothing is remembered between frames and equal inputs give equal angles.
 * Angles are in degrees; index 0 of each pair is the left limb, index 1 the right. Drawing then
 * walks the body from the hips outward, each part placed from the end of the one before.
 */
#include "platform/render/figure_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/animation/animation_controller.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace brakmoor {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Holding a rifle in both hands at the chest.
void HoldRifle(FigureJoints& j, float raise) {
  // Arm angles count from hanging straight down, so 90 is level with the shoulder.
  j.arm[1] = 55 + raise;
  j.arm[0] = 62 + raise;
  j.armIn[1] = 8;
  j.armIn[0] = 32;
}

// One full cycle takes `period` seconds, with the legs in opposition. Walk at 0.2 s is a quarter
// of 0.8 s, so s is 1: thighs at 28 and -28, left knee straight, right knee at 25.2.
void Stride(FigureJoints& j, double seconds, float period, float swing) {
  const float s = std::sin(static_cast<float>(seconds) / period * kTau);
  j.thigh[0] = swing * s;
  j.thigh[1] = -swing * s;
  // The knee bends while the leg swings through.
  j.knee[0] = swing * 0.9f * std::max(0.0f, -s);
  j.knee[1] = swing * 0.9f * std::max(0.0f, s);
}

void Crouch(FigureJoints& j) {
  // The drop has to match the leg angles or the feet leave the ground: the shin ends up at 75 - 95
  // = -20 degrees, the bent leg spans about 0.51 of its straight 0.88, and the hips come down from
  // 0.92 to 0.54.
  j.drop = 0.38f;
  j.thigh[0] = j.thigh[1] = 75;
  j.knee[0] = j.knee[1] = 95;
  j.lean = 12;
}

Quaternion Pitch(float deg) { return Quaternion::Euler(-deg, 0, 0); }  // forward positive

}  // namespace

FigureJoints PoseJoints(FigurePose pose, double seconds, float aim) {
  FigureJoints j;
  const float t = static_cast<float>(seconds);
  // The default for poses that set no arms of their own; the cases below overwrite what they need.
  HoldRifle(j, 0);
  switch (pose) {
    case FigurePose::Idle:
      j.lean = 1.5f * std::sin(t * 1.6f);  // breathing
      break;
    case FigurePose::Walk:
      Stride(j, seconds, 0.8f, 28);
      j.lean = 4;
      break;
    case FigurePose::Sprint:
      Stride(j, seconds, 0.6f, 42);
      j.lean = 14;
      HoldRifle(j, -20);
      break;
    case FigurePose::Crouch:
      Crouch(j);
      break;
    case FigurePose::CrouchWalk:
      Crouch(j);
      j.thigh[0] += 15 * std::sin(t / 1.0f * kTau);
      j.thigh[1] -= 15 * std::sin(t / 1.0f * kTau);
      break;
    case FigurePose::Aim:
      HoldRifle(j, 25);
      break;
    case FigurePose::Fire:
    case FigurePose::CrouchFire: {
      // Crouch assigns the lean, so it must run before the recoil is subtracted from it.
      if (pose == FigurePose::CrouchFire) Crouch(j);
      const float kick = std::exp(-t * 18);  // the recoil of the shot, dying away
      HoldRifle(j, 25 + 10 * kick);
      j.lean -= 5 * kick;
      break;
    }
    case FigurePose::Reload: {
      // Half a sine wave over 2.5 s: k is 0 at the start, 1 at 1.25 s (left arm at 17) and back to
      // 0, where it stays if the state lasts longer.
      const float k = std::sin(std::min(1.0f, t / 2.5f) * std::numbers::pi_v<float>);
      j.arm[0] = 62 - 45 * k;  // the left hand goes down to the clip and back
      j.armIn[0] = 32 - 20 * k;
      j.lean = 6 * k;
      break;
    }
    case FigurePose::Throw: {
      // Wound back over the head, then over and forward.
      const float k = std::clamp(t / 1.0f, 0.0f, 1.0f);
      // Both halves meet at 230 degrees when k is 0.5, so the arm doesn't jump; it ends at 80.
      // Changing one half's end means changing the other's start.
      j.arm[1] = k < 0.5f ? 55 + 230 * k * 2 - 55 * k * 2 : 230 - 150 * (k - 0.5f) * 2;
      j.armIn[1] = 0;
      j.lean = k < 0.5f ? -8 * k * 2 : -8 + 26 * (k - 0.5f) * 2;
      break;
    }
    case FigurePose::Hit: {
      const float k = std::exp(-t * 6);
      j.lean = -14 * k;
      HoldRifle(j, -15 * k);
      break;
    }
    case FigurePose::Death: {
      const float k = std::clamp(t / 0.9f, 0.0f, 1.0f);
      // Squaring k makes the fall speed up: 22 degrees at 0.45 s, 88 from 0.9 s on. The clamp
      // keeps the body lying there while the state lasts.
      j.fall = 88 * k * k;
      j.knee[0] = j.knee[1] = 25 * std::sin(k * std::numbers::pi_v<float>);
      j.arm[0] = j.arm[1] = 60 + 80 * k;
      j.armIn[0] = j.armIn[1] = -20 * k;
      break;
    }
  }
  // Aim is added after the pose has set the arms, equally to both so the grip keeps its shape.
  // Sprint, reload, throw, hit and death ignore it.
  switch (pose) {
    case FigurePose::Idle:
    case FigurePose::Walk:
    case FigurePose::Crouch:
    case FigurePose::CrouchWalk:
    case FigurePose::Aim:
    case FigurePose::Fire:
    case FigurePose::CrouchFire:
      j.arm[0] += aim;
      j.arm[1] += aim;
      break;
    default:
      break;
  }
  return j;
}

namespace {

FigureJoints JointsNow(const Figure& figure) {
  FigurePose pose = FigurePose::Idle;
  // Idle runs on game time, which also serves objects without a controller and states that have no
  // pose listed.
  double seconds = figure.time().time;
  float aim = 0;
  if (const auto* animator = figure.sceneObject().FindComponent<AnimationController>()) {
    pose = figure.PoseOf(animator->CurrentStateName(figure.layer));
    if (pose != FigurePose::Idle) seconds = animator->StateTime(figure.layer);
    if (!figure.aimParameter.empty()) aim = animator->ReadFloat(figure.aimParameter) - figure.aimOffset;
  }
  return PoseJoints(pose, seconds, aim);
}

}  // namespace

float FigureFall(const Figure& figure) { return JointsNow(figure).fall; }

void AddFigure(Frame& frame, const Figure& figure) {
  const SceneObject& object = figure.sceneObject();
  const FigureJoints j = JointsNow(figure);
  const FigureLook& look = figure.look;
  const float k = look.height / 1.8f;  // proportions of a 1.8 m figure, scaled

  const Transform& t = object.transform();
  // The fall turns the figure backward about its feet.
  const Quaternion root = t.rotation() * Quaternion::Euler(-j.fall, 0, 0);
  const Vector3 origin = t.position();
  // Takes places and sizes in the proportions of the 1.8 m figure and applies the scale here
  // alone; callers must not scale again.
  auto put = [&](Vector3 at, Quaternion r, Vector3 size, MeshShape shape, Color c) {
    frame.meshes.push_back(
        {Matrix4::Compose(origin + root * (at * k), root * r, size * k), shape, MeshSurface::Plain, c, true});
  };
  // A limb hangs from its joint along -Y.
  auto limb = [&](Vector3 joint, Quaternion r, float length, float width, Color c) {
    // The box is centred half way down the limb; the returned far end is the joint for the next
    // part.
    put(joint + r * Vector3{0, -length / 2, 0}, r, {width, length, width}, MeshShape::Box, c);
    return joint + r * Vector3{0, -length, 0};
  };

  const Vector3 hips{0, 0.92f - j.drop, 0};
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.11f : 0.11f;
    const Quaternion thigh = Pitch(j.thigh[side]);
    const Vector3 knee = limb(hips + Vector3{x, 0, 0}, thigh, 0.46f, 0.17f, look.trousers);
    // The knee angle is relative to the thigh and bends the other way, so the shin follows every
    // swing of the thigh.
    const Quaternion shin = thigh * Pitch(-j.knee[side]);
    const Vector3 foot = limb(knee, shin, 0.42f, 0.15f, look.trousers);
    put(foot + shin * Vector3{0, -0.03f, 0.05f}, shin, {0.16f, 0.08f, 0.28f}, MeshShape::Box, look.boots);
  }
  const Quaternion torso = Pitch(j.lean);
  put(hips + torso * Vector3{0, 0.3f, 0}, torso, {0.46f, 0.62f, 0.26f}, MeshShape::Box, look.jacket);
  put(hips + torso * Vector3{0, 0.05f, 0}, torso, {0.44f, 0.14f, 0.27f}, MeshShape::Box, look.trousers);  // belt
  // Head and arms hang off the leaning torso, while the legs start at the hips and don't lean.
  const Vector3 neck = hips + torso * Vector3{0, 0.64f, 0};
  const Vector3 head = neck + torso * Vector3{0, 0.15f, 0};
  put(head, torso, {0.24f, 0.27f, 0.25f}, MeshShape::Sphere, look.skin);
  switch (look.headgear) {
    case Headgear::None:
      break;
    case Headgear::Helmet:
      put(head + torso * Vector3{0, 0.07f, -0.01f}, torso, {0.3f, 0.18f, 0.31f}, MeshShape::Sphere,
          look.headgearColor);
      break;
    case Headgear::GasMask:
      put(head + torso * Vector3{0, 0.01f, 0.02f}, torso, {0.27f, 0.3f, 0.27f}, MeshShape::Sphere, look.headgearColor);
      // A cylinder stands along Y, so the quarter turn lays it along the facing direction.
      put(head + torso * Vector3{0, -0.06f, 0.14f}, torso * Pitch(90), {0.1f, 0.09f, 0.1f}, MeshShape::Cylinder,
          Color{0.15f, 0.15f, 0.15f, 1});
      put(head + torso * Vector3{0, 0.03f, 0.12f}, torso, {0.18f, 0.06f, 0.04f}, MeshShape::Box,
          Color{0.55f, 0.7f, 0.75f, 1});
      break;
    case Headgear::Cap:
      put(head + torso * Vector3{0, 0.1f, 0}, torso, {0.26f, 0.08f, 0.27f}, MeshShape::Cylinder, look.headgearColor);
      put(head + torso * Vector3{0, 0.08f, 0.14f}, torso, {0.2f, 0.02f, 0.12f}, MeshShape::Box, look.headgearColor);
      break;
  }
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.29f : 0.29f;
    const float in = side == 0 ? j.armIn[side] : -j.armIn[side];  // toward the body's middle
    // Applied right to left: the arm is raised first, then turned inward about the torso's upright
    // axis, then leaned with the torso.
    const Quaternion arm = torso * Quaternion::Euler(0, in, 0) * Pitch(j.arm[side]);
    const Vector3 hand = limb(neck + torso * Vector3{x, -0.06f, 0}, arm, 0.56f, 0.12f, look.jacket);
    put(hand, arm, {0.09f, 0.09f, 0.09f}, MeshShape::Sphere, look.skin);
  }
}

}  // namespace brakmoor
