// The game-play interface of the player character: the look field, the three joysticks
// (one shown by the joystick setting), the fire, crouch, sprint, knife, grenade and
// medicine buttons with their counts, and the weapon slot bar.

#include <string>

#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "combat/weapons/player_ui.h"
#include "platform/ui/binding.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "scenes/player_character.h"
#include "scenes/ui_builder.h"

namespace brakmoor {

namespace {

using ui::Place;

// Used both to build the slots and, in WireWeaponControls, as the bar's own colours, so a slot
// looks the same as built and as recoloured later.
constexpr Color kActiveBackground{0.85f, 0.55f, 0.1f, 0.9f};
constexpr Color kInactiveBackground{0.1f, 0.1f, 0.1f, 0.6f};
constexpr Color kActiveImage{1, 1, 1, 1};
constexpr Color kInactiveImage{0.55f, 0.55f, 0.55f, 1};

// Bottom-right corner placement.
Place Corner(Vector2 fromCorner, Vector2 size) { return {{1, 0}, {1, 0}, size, fromCorner}; }

// Builds a button with a count label at its top-right corner and hands the label back through
// `count`, which must not be null. The name must end in "Button": its last six characters are cut
// off and replaced, so "KnifeButton" gives "KnifeAmount".
Button& CountButton(SceneObject& parent, const std::string& name, const std::string& caption, Place place,
                    Label** count) {
  Button& b = ui::ButtonWith(parent, name, caption, place);
  // Small enough that the longest caption ("GRENADE") fits the button on one line.
  if (Transform* text = b.sceneObject().transform().Find("Text")) text->sceneObject().FindComponent<Label>()->fontSize = 22;
  *count = &ui::Text(b.sceneObject(), name.substr(0, name.size() - 6) + "Amount", "0",
                     Place{{1, 1}, {1, 1}, {60, 40}, {-20, -10}}, 24);
  return b;
}

}  // namespace

// The kind decides both the touch area and how visible it is: the large area of the floating and
// variable kinds is nearly transparent, the fixed disc stands out more.
SceneObject& JoystickWidget(SceneObject& parent, const std::string& name, JoystickKind kind) {
  // Floating and variable joysticks take the whole lower-left area; the fixed one its disc.
  const bool fixed = kind == JoystickKind::Fixed;
  // The fixed disc is 300 wide and centred 260 from the left and bottom, so it covers 110 to 410.
  // The other kinds have zero size and stretch between their anchors: 0.4 of the width and 0.6 of
  // the height.
  const Place place =
      fixed ? Place{{0, 0}, {0, 0}, {300, 300}, {260, 260}} : Place{{0, 0}, {0.4f, 0.6f}, {0, 0}, {0, 0}};
  SceneObject& o = ui::Panel(parent, name, place, fixed ? Color{1, 1, 1, 0.25f} : Color{1, 1, 1, 0.05f});
  o.Attach<Joystick>().kind = kind;
  return o;
}

// Creates the widgets and returns pointers to them, but connects no actions; WireGamePlayUI and
// WireWeaponControls do that afterwards.
GamePlayWidgets BuildGamePlayWidgets(SceneObject& player) {
  World& world = player.world();
  GamePlayWidgets w;
  SceneObject& root = world.CreateObject("GamePlay UI", &player);
  root.Attach<Canvas>();
  w.root = &root;

  // The look field lies under the buttons: it takes the drags that miss them.
  SceneObject& look = ui::Panel(root, "TouchField", Place{{0.4f, 0}, {1, 1}, {0, 0}, {0, 0}}, Color::clear());
  look.Attach<FixedTouchField>();

  // The three joysticks share the lower-left area and are built here without choosing one;
  // PlayerMovement receives all three. The floating and variable areas end at 0.4 of the width,
  // where the look field begins, so the two do not compete for a drag.
  w.fixedJoystick = &JoystickWidget(root, "FixedJoystick", JoystickKind::Fixed);
  w.floatingJoystick = &JoystickWidget(root, "FloatingJoystick", JoystickKind::Floating);
  w.variableJoystick = &JoystickWidget(root, "VariableJoystick", JoystickKind::Variable);

  SceneObject& fire = ui::Panel(root, "FireButton", Corner({-200, 260}, {200, 200}), {0.7f, 0.15f, 0.1f, 0.8f});
  // Firing needs the press and the release as separate events, so this is a PointerEvents and not
  // a Button like its neighbours.
  w.fire = &fire.Attach<PointerEvents>();
  ui::Text(fire, "Text", "FIRE", Place::Fill());
  w.crouch = &ui::ButtonWith(root, "CrouchButton", "CROUCH", Corner({-420, 120}, {130, 130}));
  w.sprint = &ui::ButtonWith(root, "SprintButton", "SPRINT", Corner({-420, 300}, {130, 130}));
  w.knife = &CountButton(root, "KnifeButton", "KNIFE", Corner({-120, 480}, {120, 120}), &w.knifeAmount);
  w.grenade = &CountButton(root, "GrenadeButton", "GRENADE", Corner({-270, 480}, {120, 120}), &w.grenadeAmount);
  w.medicine = &CountButton(root, "MedicineButton", "MEDKIT", Corner({-420, 480}, {120, 120}), &w.medicineAmount);

  SceneObject& bar = ui::Panel(root, "WeaponSlots", Place{{0.5f, 1}, {0.5f, 1}, {900, 140}, {0, -90}}, Color::clear());
  // Slot centres fall at -330, -110, 110 and 330. With entries 200 wide that leaves gaps of 20,
  // and the row of 860 fits the 900 wide bar.
  for (int i = 0; i < 4; ++i) {
    auto& s = w.slots[static_cast<std::size_t>(i)];
    const bool first = i == 0;
    SceneObject& entry = ui::Panel(bar, "Slot" + std::to_string(i), Place::At({-330.0f + 220.0f * i, 0}, {200, 120}),
                                  first ? kActiveBackground : kInactiveBackground);
    s.background = entry.FindComponent<Image>();
    s.button = &entry.Attach<Button>();
    s.frame = &ui::Picture(entry, "Frame", "slot-frame", Place::Fill(), Color{1, 0.8f, 0.3f, 1});
    // The frame covers the whole entry, so its centre stays undrawn to keep the background
    // visible, and it lets the pointer through to the entry.
    s.frame->fillCenter = false;
    s.frame->catchesPointer = false;
    // Slot 0 is built as the chosen one, with its frame showing and the active colours; the other
    // three start with the frame hidden and the inactive colours.
    if (!first) s.frame->sceneObject().SetActive(false);
    s.image = &ui::Picture(entry, "UIImage", i == 3 ? "bazooka" : "rifle", Place::At({0, 15}, {150, 60}),
                           first ? kActiveImage : kInactiveImage);
    s.image->catchesPointer = false;
    s.amount = &ui::Text(entry, "Amount", "0", Place::At({-30, -40}, {80, 36}), 26);
    s.amount->color = first ? kActiveImage : kInactiveImage;
    s.clipSize = &ui::Text(entry, "ClipSize", "", Place::At({35, -40}, {80, 36}), 22);
  }
  return w;
}

// Connects the weapon widgets to any SlotAttack and SlotBar. Clicks reach their targets by method
// name, so `slotCall` and the quoted names must match what those components answer to; the
// compiler does not check them.
void WireWeaponControls(const GamePlayWidgets& w, SlotAttack& attack, SlotBar& bar, const char* slotCall,
                        Component& stance) {
  // Takes the image from the widget's own object, whatever component type the widget pointer has.
  auto image = [](Component* c) { return Ref<Image>(c->sceneObject().FindComponent<Image>()); };
  attack.Bullet = image(w.fire);
  attack.Crouch = image(w.crouch);
  attack.Sprint = image(w.sprint);
  attack.Knife = image(w.knife);
  attack.Grenade = image(w.grenade);
  attack.KnifeAmount = Ref<Label>(w.knifeAmount);
  attack.GrenadeAmount = Ref<Label>(w.grenadeAmount);
  // The last slot hands over just its amount label; its clip size label goes to the bar alone, in
  // the loop below.
  attack.BazookaAmount = Ref<Label>(w.slots[3].amount);
  attack.FirstWeaponAmountText = Ref<Label>(w.slots[0].amount);
  attack.FirstWeaponClipSizeText = Ref<Label>(w.slots[0].clipSize);
  attack.SecondWeaponAmountText = Ref<Label>(w.slots[1].amount);
  attack.SecondWeaponClipSizeText = Ref<Label>(w.slots[1].clipSize);
  attack.ThirdWeaponAmountText = Ref<Label>(w.slots[2].amount);
  attack.ThirdWeaponClipSizeText = Ref<Label>(w.slots[2].clipSize);

  bar.ActiveBackground = kActiveBackground;
  bar.InactiveBackground = kInactiveBackground;
  bar.ActiveImage = kActiveImage;
  bar.InactiveImage = kInactiveImage;
  // Appends in slot order, so an item's index equals the slot number that the click below passes.
  // Wiring the same bar twice would append the four slots again and leave stale entries.
  for (const auto& s : w.slots)
    bar.weaponUI.Item.push_back({Ref<Image>(s.background), Ref<Image>(s.frame), Ref<Image>(s.image),
                                 Ref<Label>(s.clipSize), Ref<Label>(s.amount)});

  // The handlers hold a Ref and test it before calling, so a press after the attack component is
  // gone does nothing.
  Ref<Component> a(attack);
  w.fire->pressActions.Add([a] {
    if (a) a->CallByName("BulletPressedDown");
  });
  w.fire->releaseActions.Add([a] {
    if (a) a->CallByName("BulletPressedUp");
  });
  BindClick(*w.knife, attack, "KnifeClick");
  BindClick(*w.grenade, attack, "GrenadeClick");
  // Each button passes its own index: a click on the third slot calls `slotCall` with 2.
  for (std::int32_t i = 0; i < 4; ++i) BindClick(*w.slots[static_cast<std::size_t>(i)].button, bar, slotCall, {i});
  // Taking up the bazooka stands the player up: it is not fired crouching.
  BindClick(*w.slots[3].button, stance, "StandForBazookaFire");
}

// Connects movement and health here and passes the rest to WireWeaponControls, with the movement
// component as the stance that the bazooka slot calls.
void WireGamePlayUI(const GamePlayWidgets& w, PlayerMovement& movement, PlayerAttack& attack, PlayerUI& playerUI,
                    PlayerHealth& health) {
  movement.FixedJoystickObject = Ref<SceneObject>(w.fixedJoystick);
  movement.FloatingJoystickObject = Ref<SceneObject>(w.floatingJoystick);
  movement.VariableJoystickObject = Ref<SceneObject>(w.variableJoystick);
  // The same image also goes to attack.Sprint, so both components hold it; a change to its colour
  // by one shows for the other.
  movement.SprintImage = Ref<Image>(w.sprint->sceneObject().FindComponent<Image>());
  movement.walkColor = Color{0.2f, 0.25f, 0.2f, 1};
  movement.sprintColor = Color{0.85f, 0.6f, 0.1f, 1};
  // Despite the field's name, this is the count label on the medkit button, not a health readout.
  health.healthText = Ref<Label>(w.medicineAmount);

  BindClick(*w.crouch, movement, "OnCrouchUIClick");
  BindClick(*w.sprint, movement, "OnSprintUIClick");
  BindClick(*w.medicine, health, "OnHealthHealing");
  WireWeaponControls(w, attack, playerUI, "ChangeWeapon", movement);
}

}  // namespace brakmoor
