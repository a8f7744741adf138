#pragma once
// What other devices see of an avatar: the owner writes its place, facing, aim, walk
// parameters, stance, health and death into the avatar's view stream at the stream's send
// rate; every other device shows its copy from those updates, drawn a little behind the
// newest so that motion is smooth between them.
//
// An update is one to three stream values, each a whole number below 2^24 (exact in a
// float):
//   place (always first): x and z on a 1/32 unit grid within +-64 units of the centre,
//     12 bits each;
//   look (kind 1 in bits 22-23): facing (8 bits), the stick's two axes (3 bits each),
//     moving (1 bit) and the aim angle from -32 to 32 degrees (6 bits);
//   state (kind 2 in bits 22-23): crouch, sprint and dead (1 bit each) and health 0 to 100
//     (7 bits).
// The look and the state go when they have changed, in the two updates after that (a lost
// update does not lose the change) and in every tenth update (a device that starts showing
// the avatar late has them soon); otherwise an update is the place alone.
// The height is not sent: avatars walk on the ground.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/clients/view_smoothing.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class AnimationController;
class MultiPlayerHealth;
class SceneObject;
class ViewStream;

struct AvatarView {
  float x = 0, z = 0;
  float yaw = 0;  // degrees
  float vertical = 0, horizontal = 0;
  bool moving = false;
  float aim = 0;  // the "AimAngle" parameter, degrees
  bool crouch = false, sprint = false;
  float health = 100;
  bool dead = false;
};

struct PackedAvatarView {
  float place = 0, look = 0, state = 0;
};
PackedAvatarView PackAvatarView(const AvatarView& view);
AvatarView UnpackAvatarView(PackedAvatarView packed);

// Chooses what each update of one avatar carries (see above).
class AvatarViewWriter {
 public:
  static constexpr int kRepeats = 2;
  static constexpr int kWholeEvery = 10;

  std::vector<float> Next(const AvatarView& view);

 private:
  struct Part {
    float last = -1;
    int repeatsLeft = 0;
    bool Due(float value, bool whole);
  };
  Part look_, state_;
  int updates_ = 0;
};

// An update read onto `before` (the parts it does not carry keep their values); none when it
// is not an update of ours.
std::optional<AvatarView> ReadAvatarView(ViewStream& stream, const AvatarView& before);

class AvatarViewSync : public Component {
 public:
  Ref<AnimationController> animator;     // found on the object when not set
  Ref<MultiPlayerHealth> health;         // match avatars only
  // Turned with the aim about `aimPivot` (in the avatar's space), so what it holds points
  // where the avatar aims; match avatars only.
  Ref<SceneObject> aimHand;
  Vector3 aimPivot;
  float aimOffset = 0;  // the aim angle that holds the hand level
  double delay = 0.1;   // seconds behind the newest update

  // Shown on this device (the other devices' copies).
  bool showsRemote() const { return remote_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;

 private:
  AvatarView Current() const;
  void Received(const AvatarView& view);

  bool remote_ = false;
  ViewSmoothing smoothing_{0.1, 0.25};
  AvatarViewWriter writer_;
  AvatarView latest_;
  float unwrappedYaw_ = 0;
  bool any_ = false;
  bool fell_ = false;
  Vector3 handRest_;
  Quaternion handRestRotation_;
};

}  // namespace brakmoor
