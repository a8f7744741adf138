// The four match avatars (one per character): the single-player character's body, animation
// graph, figure and game-play controls, with the match components: movement, animation and
// camera of the networked player, its health and result, and the view of it that the other
// members' devices show. Spawned by each member through the room service.

#include <string>

#include "combat/player/crosshair.h"
#include "combat/player/fixed_touch_field.h"
#include "combat/player/hurt_indicator.h"
#include "multiplayer/match/match_projectiles.h"
#include "multiplayer/match/multi_player_attack.h"
#include "multiplayer/match/room_members.h"
#include "multiplayer/team_rules.h"
#include "multiplayer/match/avatar_view.h"
#include "multiplayer/match/mini_map_controller.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_camera_script.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/multi_player_ui.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/catalog.h"
#include "platform/physics/collider.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/match_avatar.h"
#include "scenes/model_parts.h"
#include "scenes/player_character.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"

namespace brakmoor {
namespace {

using ui::Place;

// Where the figure's right arm hangs from; the hand turns about it with the aim.
constexpr Vector3 kRightShoulder{0.29f, 1.5f, 0};

// With an empty name the source is attached to the parent itself; otherwise a child of that name
// is created to carry it, which lets one avatar have several separate sources.
SoundSource& Source(SceneObject& parent, const std::string& name) {
  auto& s = (name.empty() ? parent : parent.world().CreateObject(name, &parent)).Attach<SoundSource>();
  s.mixerGroup = "SFX";
  s.spatialBlend = 1;
  return s;
}

// Builds the whole avatar in dependency order: body points and camera, then controls and maps,
// then the components that refer to them, and last the weapons with the crosshair and pause screen
// that need the attack and UI components. Moving a block up can leave a reference unset or
// dereference null.
SceneObject& BuildMatchAvatar(World& world, int character) {
  SceneObject& avatar = world.CreateObject(kMatchAvatarTemplates[character]);
  avatar.SetTag("Player");
  SceneObject& lookTarget = Point(avatar, "cameraLookTarget", {0, 1.45f, 0});
  SceneObject& head = Point(avatar, "Head", {0.06f, 1.6f, -0.1f});
  head.SetTag("Player");
  head.Attach<BoxVolume>(Vector3{0.4f, 0.31f, 0.6f});

  const CharacterHand hands = BuildHand(avatar);
  SceneObject& hand = *hands.hand;

  // A throwaway instance, read only for its default standPosition; the avatar's real movement
  // component is attached further down. The camera thus starts at the look target's height of 1.45
  // plus that offset, the same offset the camera script is given.
  MultiPlayerMovement defaults;
  SceneObject& cameraObject = Point(avatar, "Main Camera", defaults.standPosition + Vector3{0, 1.45f, 0});
  cameraObject.Attach<Camera>();
  cameraObject.Attach<AudioListener>();
  auto& camera = cameraObject.Attach<MultiPlayerCameraScript>();
  camera.player = Ref<SceneObject>(avatar);
  camera.cameraLookTarget = Ref<SceneObject>(lookTarget);
  camera.cameraOffSet = defaults.standPosition;

  SceneObject& nameCanvas = Point(avatar, "NameCanvas", {0, 2.1f, 0});
  nameCanvas.Attach<Canvas>();
  Label& teamText = ui::Text(nameCanvas, "PlayerTeamText", "", Place::At({0, 20}, {300, 40}), 24);

  MatchAvatarParts parts;
  // The widgets come first because the touch field, health bar, overlays and buttons below are all
  // found in or added to their root, which must not be null.
  parts.widgets = BuildGamePlayWidgets(avatar);
  SceneObject& controls = *parts.widgets.root;
  camera.touchField = Ref<FixedTouchField>(controls.FindComponentBelow<FixedTouchField>(true));
  // The health bar as a level's: its size and place keep it clear of the slot bar.
  SceneObject& healthBack = ui::Panel(controls, "HealthBar", Place{{0, 1}, {0, 1}, {420, 36}, {260, -50}},
                                     {0.1f, 0.1f, 0.1f, 0.7f});
  Image& healthFill = ui::Picture(healthBack, "Fill", "HealthBar", Place::Fill(), {0.75f, 0.1f, 0.1f, 1});
  Label& inRoom = ui::Text(controls, "PlayerInRoom", "", Place{{0, 1}, {0, 1}, {200, 40}, {150, -100}}, 26);
  SceneObject& blood1 = ui::Panel(controls, "BloodScreen1", Place::Fill(), {0.6f, 0, 0, 0.25f});
  SceneObject& blood2 = ui::Panel(controls, "BloodScreen2", Place::Fill(), {0.4f, 0, 0, 0.15f});
  // Both overlays fill the screen, so they must let the pointer through or they would block the
  // controls while shown. They start hidden.
  for (SceneObject* b : {&blood1, &blood2}) {
    b->FindComponent<Image>()->catchesPointer = false;
    b->SetActive(false);
  }
  Button& leave = ui::ButtonWith(controls, "LeaveRoomButton", "LEAVE", Place{{1, 1}, {1, 1}, {200, 80}, {-120, -60}});

  // The minimap (the match's minimap camera's view) with the facing arrow, the full map it
  // opens, and the markers the map cameras see above the avatar.
  SceneObject& mapCanvas = world.CreateObject("MiniMapCanvas", &avatar);
  mapCanvas.Attach<Canvas>().sortingOrder = 2;
  Image& miniMap = ui::Picture(mapCanvas, "MiniMap", "MiniMap", Place{{0, 1}, {0, 1}, {300, 300}, {200, -230}});
  miniMap.sceneObject().Attach<Button>();
  SceneObject& arrow = ui::Picture(miniMap.sceneObject(), "MiniMapArrow", "map-marker", Place::At({0, 0}, {40, 40}),
                                  {1, 0.85f, 0.2f, 1}).sceneObject();
  arrow.FindComponent<Image>()->catchesPointer = false;
  // The full map shares the minimap's canvas and fills it, so it starts inactive to keep the
  // screen clear.
  SceneObject& maxMap = ui::Picture(mapCanvas, "MaxMap", "MaxMap", Place::Fill()).sceneObject();
  ui::ButtonWith(maxMap, "close", "CLOSE", Place{{1, 1}, {1, 1}, {200, 80}, {-120, -60}});
  maxMap.SetActive(false);
  // Both markers float 6 units above the avatar, at the height meant for the map cameras. They are
  // children of the avatar and so move with it.
  SceneObject& knob = Part(avatar, "KnobMine", {0, 6, 0}, MeshShape::Sphere, {1.2f, 0.2f, 1.2f}, {0.85f, 0.2f, 0.15f, 1});
  SceneObject& arrowMine = Part(avatar, "ArrowMine", {0, 6, 0.3f}, MeshShape::Box, {0.6f, 0.2f, 1.4f}, {0.2f, 0.8f, 0.3f, 1});

  auto& footSteps = Source(avatar, "FootSteps");
  auto& weaponSfx = Source(avatar, "WeaponSfx");
  avatar.Attach<CapsuleVolume>(0.35f, 1.46f, Vector3{0, 0.7f, 0});
  auto& animator = avatar.Attach<AnimationController>(MatchAvatarAnimationGraph());
  auto& figure = avatar.Attach<Figure>();
  figure.look = PlayerFigureLook(character);
  figure.poses = PlayerFigurePoses();
  figure.aimParameter = "AimAngle";
  // The same constant goes to AvatarViewSync below, so the figure's pose and the turning hand
  // apply one aim offset. Changing only one would set them apart.
  figure.aimOffset = MultiPlayerCameraScript::kAimOffset;
  // The empty name puts this source on the avatar itself, unlike the footstep and weapon sources,
  // which have child objects.
  auto& voice = Source(avatar, "");

  auto& animation = avatar.Attach<MultiPlayerAnimation>();
  WireAnimation(animation, animator, voice, weaponSfx, hands);
  // The camera script was attached before the animation existed, so this reference can only be
  // filled in now.
  camera.playerAnimation = Ref<MultiPlayerAnimation>(animation);

  auto& movement = avatar.Attach<MultiPlayerMovement>();
  // Both camera fields of the movement refer to the same object.
  movement.mainCam = Ref<SceneObject>(cameraObject);
  movement.cameraItseflt = Ref<SceneObject>(cameraObject);
  movement.cameraLookTarget = Ref<SceneObject>(lookTarget);
  movement.gamePlayUI = Ref<SceneObject>(controls);
  movement.headCollider = Ref<BoxVolume>(head.FindComponent<BoxVolume>());
  movement.footStepAudioSource = Ref<SoundSource>(footSteps);
  movement.FixedJoystickObject = Ref<SceneObject>(parts.widgets.fixedJoystick);
  movement.FloatingJoystickObject = Ref<SceneObject>(parts.widgets.floatingJoystick);
  movement.VariableJoystickObject = Ref<SceneObject>(parts.widgets.variableJoystick);
  // The sprint button's own image is handed over, together with the two colours for walking and
  // sprinting.
  movement.SprintImage = Ref<Image>(parts.widgets.sprint->sceneObject().FindComponent<Image>());
  movement.walkColor = Color{0.2f, 0.25f, 0.2f, 1};
  movement.sprintColor = Color{0.85f, 0.6f, 0.1f, 1};
  // Handlers are bound by name, so renaming a method means changing the string here as well.
  BindClick(*parts.widgets.crouch, movement, "OnCrouchUIClick");
  BindClick(*parts.widgets.sprint, movement, "OnSprintUIClick");

  auto& health = avatar.Attach<MultiPlayerHealth>();
  health.playerMovement = Ref<Component>(movement);
  health.playerAnimation = Ref<MultiPlayerAnimation>(animation);
  health.gamePlayUI = Ref<SceneObject>(controls);
  health.healthBar = Ref<Image>(healthFill);
  // The health component's text is the amount label of the medicine button, not a label on the
  // health bar.
  health.HealthText = Ref<Label>(parts.widgets.medicineAmount);
  // The kill notice is the match scene's (its health takes the manager's when it starts).
  health.BloodScreen1 = Ref<SceneObject>(blood1);
  health.BloodScreen2 = Ref<SceneObject>(blood2);
  BindClick(*parts.widgets.medicine, health, "OnHealthHealing");

  auto& map = avatar.Attach<MiniMapController>();
  map.MiniMapArrow = Ref<SceneObject>(arrow);
  // Three fields, MiniMapCanvas, MaxMapCanvas and Canvas, share this one canvas, so hiding it
  // through any of them hides both maps. To switch between the maps, use MiniMapObject and
  // MaxMapObject.
  map.MiniMapCanvas = Ref<SceneObject>(mapCanvas);
  map.MaxMapCanvas = Ref<SceneObject>(mapCanvas);
  map.MiniMapObject = Ref<SceneObject>(miniMap.sceneObject());
  map.MaxMapObject = Ref<SceneObject>(maxMap);
  map.KnobMine = Ref<SceneObject>(knob);
  map.ArrowMine = Ref<SceneObject>(arrowMine);
  map.Canvas = Ref<SceneObject>(mapCanvas);
  map.GamePlayUI = Ref<SceneObject>(controls);

  auto& view = avatar.Attach<AvatarViewSync>();
  view.health = Ref<MultiPlayerHealth>(health);
  view.aimHand = Ref<SceneObject>(hand);
  // The pivot is the shoulder rather than the hand's own origin, so the hand swings in an arc as
  // the aim rises or falls.
  view.aimPivot = kRightShoulder;
  view.aimOffset = MultiPlayerCameraScript::kAimOffset;

  // All pointers in parts default to null, so they are filled in before AddMatchWeapons is called.
  // They point at objects the world already holds; the struct itself lasts only for this build.
  parts.avatar = &avatar;
  parts.teamText = &teamText;
  parts.playerInRoom = &inRoom;
  parts.leave = &leave;
  parts.hand = &hand;
  parts.handKnife = hands.knife;
  parts.handGrenade = hands.grenade;
  parts.camera = &cameraObject;
  parts.movement = &movement;
  parts.animation = &animation;
  parts.health = &health;
  AddMatchWeapons(parts);

  // The crosshair turns red on an opponent: another member's avatar, not a teammate's.
  SlotAttack& attack = *avatar.FindComponent<MultiPlayerAttack>();
  // The attack is looked up on the avatar, so this has to follow AddMatchWeapons; earlier there
  // would be nothing to find.
  const FeedbackWidgets feedback =
      BuildFeedbackWidgets(avatar, parts.widgets, attack, *cameraObject.FindComponent<Camera>());
  // The test captures a Ref and not a plain reference, so it can notice that the avatar is gone
  // and answer false.
  feedback.crosshair->isTarget = [self = Ref<SceneObject>(avatar)](const SceneObject& thing) {
    const MultiPlayerHealth* other = AvatarOfVolume(const_cast<SceneObject&>(thing));
    // A wall has no avatar behind it and gives false, as does the player's own body. The check on
    // self must come before self is used in the comparison.
    if (!other || !self || other == self->FindComponent<MultiPlayerHealth>()) return false;
    // Teams are looked up each time the test runs instead of being fixed at build time, when they
    // may not be settled. A teammate gives false and an opponent true.
    return !Teammates(MemberProperties(OwnerOf(other->sceneObject())), MemberProperties(OwnerOf(*self)));
  };
  health.hurtIndicator = Ref<HurtIndicator>(feedback.hurt);

  // Pausing covers the controls; the match goes on beneath, as it does on the other members'
  // devices.
  MultiPlayerUI& controlsUi = *avatar.FindComponent<MultiPlayerUI>();
  // MultiPlayerUI is not attached directly in this function, so it must already be there from one
  // of the builders called above; both pause buttons are bound to it.
  SceneObject& pauseScreen = ui::Panel(controls, "PauseScreen", Place::Fill(), {0, 0, 0, 0.6f});
  ui::Text(pauseScreen, "Caption", "PAUSED", Place::At({0, 120}, {600, 90}), 48);
  BindClick(ui::ButtonWith(pauseScreen, "ResumeButton", "RESUME", Place::At({0, 0}, {300, 90})), controlsUi, "Resume");
  pauseScreen.SetActive(false);
  BindClick(ui::ButtonWith(controls, "PauseButton", "II", Place{{1, 1}, {1, 1}, {110, 80}, {-165, -160}}), controlsUi,
            "Pause");
  // Pause and Resume need this reference to reach the screen, which starts hidden.
  controlsUi.PauseScreen = Ref<SceneObject>(pauseScreen);
  return avatar;
}

}  // namespace

// Registers recipes and builds nothing yet: each avatar is made when its template is called with a
// world.
void RegisterMatchTemplates(Catalog& catalog) {
  // The index is captured by value because the loop variable is gone by the time a template runs.
  // The same index selects the template name and the character's look.
  for (int c = 0; c < 4; ++c)
    catalog.AddTemplate(kMatchAvatarTemplates[c], [c](World& w) -> SceneObject& { return BuildMatchAvatar(w, c); });
  RegisterMatchProjectileTemplates(catalog);
}

}  // namespace brakmoor
