/*
 * Packs an avatar's visible state into at most three floats per update, then unpacks, smooths and
 * shows it on other devices. On the owner's device the stream handler bound in OnStart takes
 * Current() and lets the writer choose the parts to send. On a copy the same handler reads an
 * update onto latest_, and Received queues its numbers for smoothing. OnFrame draws a delayed
 * sample of those numbers, while the yes-or-no flags come straight from latest_. OnLateFrame turns
 * the hand on owner and copies alike.
 */
#include "multiplayer/match/avatar_view.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/match/multi_player_health.h"
#include "platform/animation/animation_controller.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/clients/room_client.h"
#include "platform/time.h"

namespace brakmoor {
namespace {

constexpr float kReach = 64;  // units from the centre
constexpr std::uint32_t kPlaceMax = 4095;
constexpr float kAimReach = 32;  // degrees either way
constexpr std::uint32_t kAimMax = 63;
constexpr std::uint32_t kLookKind = 1, kStateKind = 2;
// Kinds sit above 22 payload bits, so kind 2 starts at 8388608 and tagged values stay below 2^24.
// A place fills all 24 bits and has no room for a kind, so only its position as the first value
// identifies it.
constexpr std::uint32_t kKindShift = 22;

// Values outside the range go to its nearest end. For x = 1, 65 / 128 of 4095 is 2079.49, so 2079
// is sent and Expand gives back about 0.985.
std::uint32_t Quantize(float value, float low, float high, std::uint32_t steps) {
  const float share = std::clamp((value - low) / (high - low), 0.0f, 1.0f);
  return static_cast<std::uint32_t>(std::lround(share * static_cast<float>(steps)));
}
float Expand(std::uint32_t q, float low, float high, std::uint32_t steps) {
  return low + (high - low) * static_cast<float>(q) / static_cast<float>(steps);
}
// Gives the short way round: 350 becomes 530, then 170 after fmod, then -10. The added 360 is
// needed because fmod keeps the sign of a negative input.
float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}
std::optional<std::uint32_t> Whole(float value) {
  // Written as !(value >= 0) so that NaN is refused along with negatives, before the cast.
  if (!(value >= 0) || value >= 16777216.0f || std::floor(value) != value) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}
float Tagged(std::uint32_t kind, std::uint32_t bits) { return static_cast<float>(kind << kKindShift | bits); }

void UnpackPlace(std::uint32_t place, AvatarView& v) {
  v.x = Expand(place & kPlaceMax, -kReach, kReach, kPlaceMax);
  v.z = Expand(place >> 12 & kPlaceMax, -kReach, kReach, kPlaceMax);
}
// Three-bit axes hold 0 to 6; a 7 is no update of ours.
bool UnpackLook(std::uint32_t look, AvatarView& v) {
  if ((look >> 8 & 7u) == 7u || (look >> 11 & 7u) == 7u) return false;
  v.yaw = static_cast<float>(look & 255u) * 360.0f / 256.0f;
  // Six steps give the resting stick an exact code: 0 packs as 3 and comes back as -1 + 2 * 3 / 6
  // = 0. Seven steps would have no middle.
  v.vertical = Expand(look >> 8 & 7u, -1, 1, 6);
  v.horizontal = Expand(look >> 11 & 7u, -1, 1, 6);
  v.moving = (look >> 14 & 1u) != 0;
  v.aim = Expand(look >> 15 & kAimMax, -kAimReach, kAimReach, kAimMax);
  return true;
}
bool UnpackState(std::uint32_t state, AvatarView& v) {
  // Seven bits can hold up to 127, so health above 100 needs its own refusal. Health 75 while
  // sprinting is 75 << 3 | 2 = 602.
  if (state >= 1u << 10 || (state >> 3) > 100) return false;
  v.crouch = (state & 1u) != 0;
  v.sprint = (state >> 1 & 1u) != 0;
  v.dead = (state >> 2 & 1u) != 0;
  v.health = static_cast<float>(state >> 3);
  return true;
}

}  // namespace

PackedAvatarView PackAvatarView(const AvatarView& v) {
  const std::uint32_t x = Quantize(v.x, -kReach, kReach, kPlaceMax);
  const std::uint32_t z = Quantize(v.z, -kReach, kReach, kPlaceMax);
  float yaw = std::fmod(v.yaw, 360.0f);
  if (yaw < 0) yaw += 360.0f;
  // The mask folds the top step back to north: 359.5 degrees rounds to 256, which would otherwise
  // spill into the vertical axis bits.
  const std::uint32_t facing = static_cast<std::uint32_t>(std::lround(yaw / 360.0f * 256.0f)) & 255u;
  const std::uint32_t vertical = Quantize(v.vertical, -1, 1, 6);
  const std::uint32_t horizontal = Quantize(v.horizontal, -1, 1, 6);
  const std::uint32_t aim = Quantize(v.aim, -kAimReach, kAimReach, kAimMax);
  // A living avatar never shows 0 health.
  const std::uint32_t health = v.health <= 0 ? 0 : std::clamp<std::uint32_t>(Quantize(v.health, 0, 100, 100), 1, 100);
  const std::uint32_t look =
      facing | vertical << 8 | horizontal << 11 | std::uint32_t{v.moving} << 14 | aim << 15;
  const std::uint32_t state = std::uint32_t{v.crouch} | std::uint32_t{v.sprint} << 1 | std::uint32_t{v.dead} << 2 |
                              health << 3;
  return {static_cast<float>(x | z << 12), Tagged(kLookKind, look), Tagged(kStateKind, state)};
}

AvatarView UnpackAvatarView(PackedAvatarView packed) {
  AvatarView v;
  UnpackPlace(static_cast<std::uint32_t>(packed.place), v);
  UnpackLook(static_cast<std::uint32_t>(packed.look) & ((1u << kKindShift) - 1), v);
  UnpackState(static_cast<std::uint32_t>(packed.state) & ((1u << kKindShift) - 1), v);
  return v;
}

// Works on packed values, so a movement too small to alter the code is no change. `last` starts at
// -1, which no packed value equals, so the first update carries the part.
bool AvatarViewWriter::Part::Due(float value, bool whole) {
  if (value != last) {
    last = value;
    repeatsLeft = kRepeats;
    return true;
  }
  if (repeatsLeft > 0) {
    --repeatsLeft;
    return true;
  }
  return whole;
}

std::vector<float> AvatarViewWriter::Next(const AvatarView& view) {
  const PackedAvatarView packed = PackAvatarView(view);
  // Counting starts at 0, so updates 0, 10 and 20 are whole. Both Due calls below must run on
  // every update, since they also use up the repeats.
  const bool whole = updates_++ % kWholeEvery == 0;
  std::vector<float> values{packed.place};
  if (look_.Due(packed.look, whole)) values.push_back(packed.look);
  if (state_.Due(packed.state, whole)) values.push_back(packed.state);
  return values;
}

std::optional<AvatarView> ReadAvatarView(ViewStream& stream, const AvatarView& before) {
  // Works on a copy, so an update refused halfway leaves the caller's view untouched.
  AvatarView v = before;
  const auto place = stream.Read();
  if (!place) return std::nullopt;
  const auto placeBits = Whole(*place);
  if (!placeBits) return std::nullopt;
  UnpackPlace(*placeBits, v);
  bool look = false, state = false;
  while (const auto value = stream.Read()) {
    const auto bits = Whole(*value);
    if (!bits) return std::nullopt;
    const std::uint32_t kind = *bits >> kKindShift, payload = *bits & ((1u << kKindShift) - 1);
    if (kind == kLookKind && !look) {
      look = true;
      if (!UnpackLook(payload, v)) return std::nullopt;
    } else if (kind == kStateKind && !state) {
      state = true;
      if (!UnpackState(payload, v)) return std::nullopt;
    } else {
      return std::nullopt;  // an unknown part, or one part twice
    }
  }
  return v;
}

void AvatarViewSync::OnCreate() {
  if (!animator) animator = Ref<AnimationController>(sceneObject().FindComponent<AnimationController>());
  smoothing_ = ViewSmoothing(delay, 0.25);
  // OnLateFrame turns the hand from this rest pose every frame; starting from the current pose
  // would add each frame's pitch to the last.
  if (aimHand) {
    handRest_ = aimHand->transform().localPosition();
    handRestRotation_ = aimHand->transform().localRotation();
  }
}

// The room service knows the object once it has been created: the stream is bound before
// the first frame.
void AvatarViewSync::OnStart() {
  RoomClient* client = device().FindSubsystem<RoomClient>();
  if (!client) return;
  const auto info = client->InfoOf(sceneObject());
  if (!info) return;
  // Without a room client or an entry for this object, remote_ stays false and OnFrame leaves the
  // avatar alone.
  remote_ = !info->ownedHere;
  // Until the first look arrives the copy keeps the facing it was spawned with.
  latest_ = Current();
  Ref<AvatarViewSync> self(*this);
  client->SetViewStreamHandler(sceneObject(), [self](ViewStream& stream) {
    AvatarViewSync* sync = self.get();
    if (!sync) return;
    if (stream.writing) {
      for (float value : sync->writer_.Next(sync->Current())) stream.Write(value);
    } else if (auto view = ReadAvatarView(stream, sync->latest_)) {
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
    v.aim = a->ReadFloat("AimAngle");
  }
  if (const MultiPlayerHealth* h = health.get()) {
    v.health = std::clamp(h->health, 0.0f, 100.0f);
    v.dead = h->playerDied;
  }
  return v;
}

// After a yaw of 350, a yaw of 10 is queued as 370, since Wrap180(-340) is 20. Blending from 350
// down to 10 would spin the copy almost a full turn.
void AvatarViewSync::Received(const AvatarView& view) {
  // The facing is carried on without a jump where it passes north.
  unwrappedYaw_ = any_ ? unwrappedYaw_ + Wrap180(view.yaw - unwrappedYaw_) : view.yaw;
  any_ = true;
  latest_ = view;
  // OnFrame picks these seven values by index, so the order must change in both places together.
  smoothing_.Push(device().time().unscaledTime,
                  {view.x, view.z, unwrappedYaw_, view.vertical, view.horizontal, view.health, view.aim});
}

void AvatarViewSync::OnFrame() {
  if (!remote_ || smoothing_.empty()) return;
  const std::vector<float> s = smoothing_.Sample(device().time().unscaledTime);
  if (s.size() < 7) return;
  Transform& t = transform();
  t.SetPosition({s[0], t.position().y, s[1]});
  t.SetRotation(Quaternion::Euler(0, s[2], 0));
  if (AnimationController* a = animator.get()) {
    a->WriteFloat("Vertical", s[3]);
    a->WriteFloat("Horizontal", s[4]);
    a->WriteBool("Crouch", latest_.crouch);
    a->WriteBool("Sprint", latest_.sprint);
    a->WriteBool("Movement", latest_.moving);
    a->WriteFloat("AimAngle", s[6]);
    // The owner's death shows once on every copy.
    if (latest_.dead && !fell_) a->Trigger("Death");
  }
  // Stays set once the owner is seen dead, so later updates that still say dead do not start the
  // animation again.
  fell_ = fell_ || latest_.dead;
  if (MultiPlayerHealth* h = health.get()) h->health = s[5];
}

// Every copy, the owner's too: the hand follows the aim the frame's camera has set.
void AvatarViewSync::OnLateFrame() {
  SceneObject* hand = aimHand.get();
  const AnimationController* a = animator.get();
  if (!hand || !a) return;
  // An aim equal to aimOffset gives no pitch and leaves the hand at rest. With aimOffset 0, an aim
  // of 10 turns it by -10 degrees about x, in position and rotation alike.
  const Quaternion pitch = Quaternion::Euler(-(a->ReadFloat("AimAngle") - aimOffset), 0, 0);
  hand->transform().SetLocalPosition(aimPivot + pitch * (handRest_ - aimPivot));
  hand->transform().SetLocalRotation(pitch * handRestRotation_);
}

}  // namespace brakmoor
