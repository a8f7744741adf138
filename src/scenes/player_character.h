#pragma once
// The player character template and its parts, shared by the scene builders.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/render/figure.h"

namespace brakmoor {

class AnimationController;
class Camera;
class Crosshair;
class HitMarker;
class HurtIndicator;
class AnimationGraph;
class Button;
class Component;
class SceneObject;
class Image;
class Joystick;
class Label;
class PlayerAnimation;
class PlayerAttack;
class PlayerHealth;
class PlayerMovement;
class PlayerUI;
class SlotAttack;
class SlotBar;
class PointerEvents;
class SoundSource;
class World;
enum class JoystickKind;

// Seconds of the firing states (the player does not walk while one plays) and the moments
// at which the throw animations let go of the knife and the grenade.
inline constexpr float kFireStateSeconds = 0.2f;
inline constexpr float kKnifeReleaseSeconds = 0.9f;
inline constexpr float kGrenadeReleaseSeconds = 1.4f;

std::shared_ptr<const AnimationGraph> PlayerAnimationGraph();
// The same graph without the knife and grenade release events: the match avatar throws itself.
std::shared_ptr<const AnimationGraph> MatchAvatarAnimationGraph();

// The 17 rifle models (by weapon index) and the consumable models under `manager`, held in
// `hand`, listed in the weapon manager.
void BuildRifles(SceneObject& manager, SceneObject& hand, class WeaponManager& wm);
void BuildConsumables(SceneObject& manager, SceneObject& hand, class WeaponManager& wm);

// The right hand where a character holds what it carries, with its knife and grenade
// models (hidden until a throw shows them).
struct CharacterHand {
  SceneObject* hand = nullptr;
  SceneObject* knife = nullptr;
  SceneObject* grenade = nullptr;
};
CharacterHand BuildHand(SceneObject& character);
// The animation operations of a character: its controller, its voice and weapon sounds and
// the hand models that a throw shows.
void WireAnimation(PlayerAnimation& animation, AnimationController& animator, SoundSource& voice,
                   SoundSource& weaponSfx, const CharacterHand& hand);

// Character 0 to 3.
SceneObject& BuildPlayerCharacter(World& world, int character);
// How character 0 to 3 looks when drawn (its colours and headgear).
const FigureLook& PlayerFigureLook(int character);
// The figure poses of the character's animation states.
const std::vector<std::pair<std::string, FigurePose>>& PlayerFigurePoses();

// The widgets of the game-play interface, made before the character's components so that
// the look field measures its drag before the movement reads it each frame.
struct GamePlayWidgets {
  SceneObject* root = nullptr;  // "GamePlay UI"
  SceneObject* fixedJoystick = nullptr;
  SceneObject* floatingJoystick = nullptr;
  SceneObject* variableJoystick = nullptr;
  PointerEvents* fire = nullptr;
  Button* crouch = nullptr;
  Button* sprint = nullptr;
  Button* knife = nullptr;
  Button* grenade = nullptr;
  Button* medicine = nullptr;
  Label* knifeAmount = nullptr;
  Label* grenadeAmount = nullptr;
  Label* medicineAmount = nullptr;
  struct Slot {
    Image* background = nullptr;
    Image* frame = nullptr;
    Image* image = nullptr;
    Label* clipSize = nullptr;
    Label* amount = nullptr;
    Button* button = nullptr;
  };
  std::array<Slot, 4> slots;
};
GamePlayWidgets BuildGamePlayWidgets(SceneObject& player);
// One of the three joysticks of a game-play interface, in the lower-left corner.
SceneObject& JoystickWidget(SceneObject& parent, const std::string& name, JoystickKind kind);
// The weapon part of a game-play interface: the attack's buttons and count labels, the slot bar's
// entries and colours, and the fire, knife and grenade controls. Each slot button calls
// `slotCall` on the bar with its slot number; the bazooka slot's also stands `stance` up.
void WireWeaponControls(const GamePlayWidgets& w, SlotAttack& attack, SlotBar& bar, const char* slotCall,
                        Component& stance);
// The aiming and hit feedback of a character: the crosshair with its hit marker and the reload
// bar on the game-play interface (hidden with it), and the hurt edges with the low-health
// warning on a canvas of their own, "HurtUI", which stays through a death.
struct FeedbackWidgets {
  Crosshair* crosshair = nullptr;
  HitMarker* marker = nullptr;
  HurtIndicator* hurt = nullptr;
};
FeedbackWidgets BuildFeedbackWidgets(SceneObject& character, const GamePlayWidgets& w, SlotAttack& attack,
                                     Camera& camera);
// Binds the controls and fills the references of the character's components.
void WireGamePlayUI(const GamePlayWidgets& w, PlayerMovement& movement, PlayerAttack& attack, PlayerUI& ui,
                    PlayerHealth& health);

}  // namespace brakmoor
