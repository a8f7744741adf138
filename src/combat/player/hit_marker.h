#pragma once
// The hit marker: a short tick at the crosshair and a sound for every hit the game counts on
// the player's side, one look and sound for a hit, another for a headshot, another for a kill.

#include <array>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Image;
class SoundSource;
class World;

enum class HitKind { Hit, Headshot, Kill };

class HitMarker : public Component {
 public:
  Ref<Image> tick;           // shown while a marker lasts; its object is hidden between them
  Ref<SoundSource> sound;    // heard as is, on the sound-effects group
  AudioClip hitSfx, headshotSfx, killSfx;
  // How many markers of each kind were raised (by HitKind).
  std::array<int, 3> raised{};

  // How each kind looks: its sprite, tint, size in interface units and how long it shows.
  struct Look {
    const char* sprite;
    Color color;
    float size;
    float seconds;
  };
  static const Look& LookOf(HitKind kind);

  void Raise(HitKind kind);
  // Raises it on the marker the world shows (the player's own); none there, nothing.
  static void RaiseIn(World& world, HitKind kind);

  HitKind shownKind() const { return shown_; }

 protected:
  void OnFrame() override;

 private:
  HitKind shown_ = HitKind::Hit;
  double shownAt_ = -1;  // unscaled time; below 0: none showing
};

}  // namespace brakmoor
