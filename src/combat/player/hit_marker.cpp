/*
 * Shows one tick at a time for the hits scored, with a sound for each. Raise counts the hit,
 * decides whether its look replaces the current one and draws at once; OnFrame then ages the tick
 * on the unscaled clock and hides it when its time is up.
 */
#include "combat/player/hit_marker.h"

#include <algorithm>

#include "platform/audio/sound_source.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"

namespace brakmoor {

const HitMarker::Look& HitMarker::LookOf(HitKind kind) {
  // Indexed by the value of HitKind, so the rows must keep the enum's order.
  static const Look looks[] = {
      {"hit-tick", {1, 1, 1, 1}, 60, 0.2f},
      {"hit-tick", {1, 0.8f, 0.15f, 1}, 78, 0.3f},
      {"kill-tick", {1, 0.2f, 0.15f, 1}, 96, 0.5f},
  };
  return looks[static_cast<int>(kind)];
}

void HitMarker::Raise(HitKind kind) {
  raised[static_cast<std::size_t>(kind)] += 1;
  // A kill is not hidden by a plain hit of the same moment.
  const bool showing = shownAt_ >= 0;
  // An equal or higher kind restarts the timer. A plain hit 0.1 s into a kill leaves the kill's
  // look and time alone, though it is still counted and heard.
  if (!showing || static_cast<int>(kind) >= static_cast<int>(shown_)) {
    shown_ = kind;
    shownAt_ = time().unscaledTime;
  }
  const AudioClip& clip = kind == HitKind::Kill ? killSfx : kind == HitKind::Headshot ? headshotSfx : hitSfx;
  if (SoundSource* s = sound.get(); s && clip) s->PlayOnce(clip);
  OnFrame();
}

void HitMarker::RaiseIn(World& world, HitKind kind) {
  if (HitMarker* marker = world.FindFirstInWorld<HitMarker>()) marker->Raise(kind);
}

void HitMarker::OnFrame() {
  Image* image = tick.get();
  if (!image) return;
  const Look& look = LookOf(shown_);
  const double age = shownAt_ < 0 ? look.seconds : time().unscaledTime - shownAt_;
  const bool on = age < look.seconds;
  if (!on) shownAt_ = -1;
  SceneObject& o = image->sceneObject();
  if (o.activeFlag() != on) o.SetActive(on);
  if (!on) return;
  // Drawn at full strength, then fading over the last half of its time.
  const float k = static_cast<float>(age / look.seconds);
  image->sprite = look.sprite;
  image->color = look.color;
  image->color.a *= std::clamp(2 - 2 * k, 0.0f, 1.0f);
  if (auto* rect = o.FindComponent<UiRect>()) {
    // Shrinks from 1.25 times the size to the size itself: a kill starts at 120 and settles
    // towards 96.
    const float grow = 1 + 0.25f * (1 - k);
    rect->sizeOverAnchors = {look.size * grow, look.size * grow};
  }
}

}  // namespace brakmoor
