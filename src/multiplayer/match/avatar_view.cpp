/*
 * Turns an avatar's state into two floats for the room's view stream and plays received ones back
 * smoothly. On the writing side the stream handler set in OnStart takes Current, packs it and
 * writes two values. On the reading side it checks and unpacks them, and Received queues the
 * result in smoothing_. OnFrame then samples that queue onto the transform, animator and health,
 * but only where remote_ is set, so an owned avatar is never overwritten by its own updates.
 */
#include "multiplayer/match/avatar_view.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/match/multi_player_health.h"
#include "platform/animation/animation_controller.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/room_client.h"
#include "platform/time.h"

namespace brakmoor {
namespace {

constexpr float kGrid = 32;    // steps per unit
constexpr float kReach = 64;   // units from the centre
constexpr std::uint32_t kPlaceMax = 4095;

// Clamps first, so input out of range lands on an end step, then rounds to the nearest of steps +
// 1 levels. A stick axis at 0 with 6 steps gives 0.5 * 6 = 3, and Expand turns 3 back into exactly
// 0, so a stick at rest stays at rest.
std::uint32_t Quantize(float value, float low, float high, std::uint32_t steps) {
  const float share = std::clamp((value - low) / (high - low), 0.0f, 1.0f);
  return static_cast<std::uint32_t>(std::lround(share * static_cast<float>(steps)));
}
float Expand(std::uint32_t q, float low, float high, std::uint32_t steps) {
  return low + (high - low) * static_cast<float>(q) / static_cast<float>(steps);
}
// The result lies in [-180, 180). std::fmod keeps the sign of its input, hence the correction for
// negatives: -190 gives -10, then 350, then 170.
float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}
std::optional<std::uint32_t> Whole(float value) {
  // The negated comparison also turns away NaN, and the upper bound must hold before the cast,
  // since converting a float that does not fit the integer is undefined.
  if (!(value >= 0) || value >= 16777216.0f || std::floor(value) != value) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

PackedAvatarView PackAvatarView(const AvatarView& v) {
  const std::uint32_t x = std::min(kPlaceMax, Quantize(v.x, -kReach, kReach, kPlaceMax));
  const std::uint32_t z = std::min(kPlaceMax, Quantize(v.z, -kReach, kReach, kPlaceMax));
  float yaw = std::fmod(v.yaw, 360.0f);
  if (yaw < 0) yaw += 360.0f;
  // The mask closes the circle: 359.5 degrees rounds to step 256, which becomes 0 instead of
  // spilling into the vertical axis bits.
  const std::uint32_t facing = static_cast<std::uint32_t>(std::lround(yaw / 360.0f * 256.0f)) & 255u;
  const std::uint32_t vertical = Quantize(v.vertical, -1, 1, 6);
  const std::uint32_t horizontal = Quantize(v.horizontal, -1, 1, 6);
  const std::uint32_t health = Quantize(v.health, 0, 100, 100);
  // These shifts must match those in UnpackAvatarView and the axis checks in ReadAvatarView.
  // Health ends at bit 23, the last that still fits a float exactly.
  const std::uint32_t pose = facing | vertical << 8 | horizontal << 11 | std::uint32_t{v.crouch} << 14 |
                             std::uint32_t{v.sprint} << 15 | std::uint32_t{v.moving} << 16 | health << 17;
  return {static_cast<float>(x | z << 12), static_cast<float>(pose)};
}

AvatarView UnpackAvatarView(PackedAvatarView packed) {
  const auto place = static_cast<std::uint32_t>(packed.place);
  const auto pose = static_cast<std::uint32_t>(packed.pose);
  AvatarView v;
  v.x = Expand(place & kPlaceMax, -kReach, kReach, kPlaceMax);
  v.z = Expand(place >> 12 & kPlaceMax, -kReach, kReach, kPlaceMax);
  v.yaw = static_cast<float>(pose & 255u) * 360.0f / 256.0f;
  v.vertical = Expand(pose >> 8 & 7u, -1, 1, 6);
  v.horizontal = Expand(pose >> 11 & 7u, -1, 1, 6);
  v.crouch = (pose >> 14 & 1u) != 0;
  v.sprint = (pose >> 15 & 1u) != 0;
  v.moving = (pose >> 16 & 1u) != 0;
  // Seven bits can carry up to 127, and ReadAvatarView lets 101 to 127 through, so they are capped
  // here.
  v.health = std::min(100.0f, static_cast<float>(pose >> 17 & 127u));
  return v;
}

std::optional<AvatarView> ReadAvatarView(ViewStream& stream) {
  // The order must mirror the two writes in OnStart: place first, then pose.
  const auto a = stream.Read();
  const auto b = stream.Read();
  if (!a || !b) return std::nullopt;
  const auto place = Whole(*a);
  const auto pose = Whole(*b);
  // Three-bit axes hold 0 to 6; a 7 is no update of ours.
  if (!place || !pose || (*pose >> 8 & 7u) == 7u || (*pose >> 11 & 7u) == 7u) return std::nullopt;
  return UnpackAvatarView({*a, *b});
}

void AvatarViewSync::OnCreate() {
  if (!animator) animator = Ref<AnimationController>(sceneObject().FindComponent<AnimationController>());
  smoothing_ = ViewSmoothing(delay, 0.25);
}

// The room service knows the object once it has been created: the stream is bound before
// the first frame.
void AvatarViewSync::OnStart() {
  RoomClient* client = device().FindSubsystem<RoomClient>();
  if (!client) return;
  const auto info = client->InfoOf(sceneObject());
  if (!info) return;
  // Without a client or room info remote_ stays false, and OnFrame leaves the object alone.
  remote_ = !info->ownedHere;
  Ref<AvatarViewSync> self(*this);
  client->SetViewStreamHandler(sceneObject(), [self](ViewStream& stream) {
    AvatarViewSync* sync = self.get();
    if (!sync) return;
    if (stream.writing) {
      const PackedAvatarView packed = PackAvatarView(sync->Current());
      stream.Write(packed.place);
      stream.Write(packed.pose);
    } else if (auto view = ReadAvatarView(stream)) {
      sync->Received(*view);
    }
  });
}

AvatarView AvatarViewSync::Current() const {
  AvatarView v;
  const Transform& t = transform();
  v.x = t.position().x;
  v.z = t.position().z;
  v.yaw = t.eulerAngles().y;
  if (const AnimationController* a = animator.get()) {
    v.vertical = a->ReadFloat("Vertical");
    v.horizontal = a->ReadFloat("Horizontal");
    v.crouch = a->ReadBool("Crouch");
    v.sprint = a->ReadBool("Sprint");
    v.moving = a->ReadBool("Movement");
  }
  if (const MultiPlayerHealth* h = health.get()) v.health = std::clamp(h->health, 0.0f, 100.0f);
  return v;
}

void AvatarViewSync::Received(const AvatarView& view) {
  // The facing is carried on without a jump where it passes north.
  unwrappedYaw_ = any_ ? unwrappedYaw_ + Wrap180(view.yaw - unwrappedYaw_) : view.yaw;
  any_ = true;
  latest_ = view;
  smoothing_.Push(device().time().unscaledTime,
                  {view.x, view.z, unwrappedYaw_, view.vertical, view.horizontal, view.health});
}

void AvatarViewSync::OnFrame() {
  if (!remote_ || smoothing_.empty()) return;
  const std::vector<float> s = smoothing_.Sample(device().time().unscaledTime);
  // The indices follow the order pushed in Received: x, z, yaw, vertical, horizontal, health.
  if (s.size() < 6) return;
  Transform& t = transform();
  t.SetPosition({s[0], t.position().y, s[1]});
  t.SetRotation(Quaternion::Euler(0, s[2], 0));
  if (AnimationController* a = animator.get()) {
    a->WriteFloat("Vertical", s[3]);
    a->WriteFloat("Horizontal", s[4]);
    // The flags have no in-between values, so they come straight from the newest update while the
    // numbers are sampled behind it.
    a->WriteBool("Crouch", latest_.crouch);
    a->WriteBool("Sprint", latest_.sprint);
    a->WriteBool("Movement", latest_.moving);
  }
  if (MultiPlayerHealth* h = health.get()) h->health = s[5];
}

}  // namespace brakmoor
