#pragma once
// What other devices see of an avatar: the owner writes its place, facing, walk parameters,
// stance and health into the avatar's view stream at the stream's send rate; every other
// device shows its copy from those updates, drawn a little behind the newest so that
// motion is smooth between them.
//
// An update is two stream values, each a whole number below 2^24 (exact in a float):
//   1: x and z on a 1/32 unit grid within +-64 units of the centre, 12 bits each;
//   2: facing (8 bits), the stick's two axes (3 bits each), crouch, sprint and moving (1 bit
//      each) and health 0 to 100 (7 bits).
// The height is not sent: avatars walk on the ground.

#include <cstdint>
#include <optional>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/view_smoothing.h"

namespace brakmoor {

class AnimationController;
class MultiPlayerHealth;
class ViewStream;

struct AvatarView {
  float x = 0, z = 0;
  float yaw = 0;  // degrees
  float vertical = 0, horizontal = 0;
  bool crouch = false, sprint = false, moving = false;
  float health = 100;
};

struct PackedAvatarView {
  float place = 0, pose = 0;
};
PackedAvatarView PackAvatarView(const AvatarView& view);
AvatarView UnpackAvatarView(PackedAvatarView packed);
// Two stream values read back; none when either is missing or not a packed whole number.
std::optional<AvatarView> ReadAvatarView(ViewStream& stream);

class AvatarViewSync : public Component {
 public:
  Ref<AnimationController> animator;     // found on the object when not set
  Ref<MultiPlayerHealth> health;         // match avatars only
  double delay = 0.1;                    // seconds behind the newest update

  // Shown on this device (the other devices' copies).
  bool showsRemote() const { return remote_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  AvatarView Current() const;
  void Received(const AvatarView& view);

  bool remote_ = false;
  ViewSmoothing smoothing_{0.1, 0.25};
  AvatarView latest_;
  float unwrappedYaw_ = 0;
  bool any_ = false;
};

}  // namespace brakmoor
