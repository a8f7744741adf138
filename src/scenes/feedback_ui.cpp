// The aiming and hit feedback of a character's interface: crosshair, hit marker, reload bar,
// hurt edges and the low-health warning.

#include "combat/player/crosshair.h"
#include "combat/player/hit_marker.h"
#include "combat/player/hurt_indicator.h"
#include "combat/weapons/reload_indicator.h"
#include "combat/weapons/slot_attack.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"

namespace brakmoor {

namespace {

using ui::Place;

// Adds a picture that lets touches through. The crosshair and the hurt edges lie over the look
// field and the controls, and would otherwise take the drags and presses meant for those.
Image& Overlay(SceneObject& parent, const std::string& name, const std::string& sprite, Place place, Color color) {
  Image& i = ui::Picture(parent, name, sprite, place, color);
  i.catchesPointer = false;
  return i;
}

// Returns a copy of the named clip, or a default AudioClip when the library has none, so a missing
// sound does not stop the interface from being built.
AudioClip Clip(World& world, const char* name) {
  const AudioClip* clip = world.device().Subsystem<ClipLibrary>().Find(name);
  return clip ? *clip : AudioClip{};
}

}  // namespace

// Needs the widgets of a finished BuildGamePlayWidgets, since w.root is used at once as the parent
// of the crosshair and the reload panel. The hurt edges get a canvas of their own under the
// character.
FeedbackWidgets BuildFeedbackWidgets(SceneObject& character, const GamePlayWidgets& w, SlotAttack& attack,
                                     Camera& camera) {
  World& world = character.world();
  FeedbackWidgets f;
  SceneObject& root = *w.root;

  Image& cross = Overlay(root, "Crosshair", "crosshair", Place::At({0, 0}, {64, 64}), Color{1, 1, 1, 0.9f});
  SceneObject& crossObject = cross.sceneObject();
  f.crosshair = &crossObject.Attach<Crosshair>();
  f.crosshair->attack = Ref<SlotAttack>(attack);
  f.crosshair->camera = Ref<Camera>(camera);
  f.crosshair->image = Ref<Image>(cross);

  Image& tick = Overlay(crossObject, "HitMarker", "hit-tick", Place::At({0, 0}, {60, 60}), Color::white());
  // The marker sits on the crosshair object, not on the tick, so hiding the tick leaves the
  // marker's own object active.
  tick.sceneObject().SetActive(false);
  auto& sound = crossObject.Attach<SoundSource>();
  sound.mixerGroup = "SFX";
  f.marker = &crossObject.Attach<HitMarker>();
  f.marker->tick = Ref<Image>(tick);
  f.marker->sound = Ref<SoundSource>(sound);
  f.marker->hitSfx = Clip(world, kHitMarkerClip);
  f.marker->headshotSfx = Clip(world, kHeadshotMarkerClip);
  f.marker->killSfx = Clip(world, kKillMarkerClip);

  // Below the crosshair, where the eye is while the fire button has gone.
  SceneObject& reload = ui::Panel(root, "Reloading", Place::At({0, -120}, {280, 70}), Color::clear());
  // A clear panel still catches the pointer, as the look field relies on, so this has to be
  // switched off by hand.
  reload.FindComponent<Image>()->catchesPointer = false;
  ui::Text(reload, "Text", "RELOADING", Place{{0, 0.4f}, {1, 1}, {0, 0}, {0, 0}}, 30).bold = true;
  // Spans 0.1 to 0.9 of the 280 wide panel, so 224 wide, and is 10 high.
  SceneObject& track = ui::Panel(reload, "Track", Place{{0.1f, 0}, {0.9f, 0}, {0, 10}, {0, 8}}, {0, 0, 0, 0.55f});
  track.FindComponent<Image>()->catchesPointer = false;
  Image& fill = Overlay(track, "Fill", "", Place::Fill(), Color{1, 0.8f, 0.25f, 1});
  reload.SetActive(false);
  // Attached to the crosshair object because the reload panel starts inactive.
  auto& indicator = crossObject.Attach<ReloadIndicator>();
  indicator.attack = Ref<SlotAttack>(attack);
  indicator.panel = Ref<SceneObject>(reload);
  indicator.bar = Ref<Image>(fill);

  // Under the controls, over the world.
  SceneObject& hurtCanvas = world.CreateObject("HurtUI", &character);
  hurtCanvas.Attach<Canvas>().sortingOrder = -1;
  constexpr Color kClear{0.85f, 0.05f, 0.03f, 0};
  // Each band is set in from its side by half its thickness, so that its outer rim meets the
  // screen's edge: the left one is 300 wide and centred at 150, covering 0 to 300. The order top,
  // bottom, left, right becomes the index order of HurtIndicator's edges below.
  Image* edges[] = {
      &Overlay(hurtCanvas, "HurtTop", "hurt-top", Place{{0, 1}, {1, 1}, {0, 260}, {0, -130}}, kClear),
      &Overlay(hurtCanvas, "HurtBottom", "hurt-bottom", Place{{0, 0}, {1, 0}, {0, 260}, {0, 130}}, kClear),
      &Overlay(hurtCanvas, "HurtLeft", "hurt-left", Place{{0, 0}, {0, 1}, {300, 0}, {150, 0}}, kClear),
      &Overlay(hurtCanvas, "HurtRight", "hurt-right", Place{{1, 0}, {1, 1}, {300, 0}, {-150, 0}}, kClear),
  };
  // Under the level's counter, clear of the character.
  Label& warning = ui::Text(hurtCanvas, "LowHealth", "LOW HEALTH", Place{{0.5f, 1}, {0.5f, 1}, {500, 50}, {0, -290}}, 34);
  warning.bold = true;
  warning.color = {1, 0.35f, 0.3f, 1};
  warning.sceneObject().SetActive(false);
  f.hurt = &hurtCanvas.Attach<HurtIndicator>();
  for (int e = 0; e < 4; ++e) {
    edges[e]->sceneObject().SetActive(false);
    f.hurt->edges[static_cast<std::size_t>(e)] = Ref<Image>(*edges[e]);
  }
  f.hurt->warning = Ref<Label>(warning);
  f.hurt->camera = Ref<Camera>(camera);
  return f;
}

}  // namespace brakmoor
