#pragma once
// The parts of a match avatar that its weapon builder wires (see match_weapons_template.cpp).

#include "scenes/player_character.h"

namespace brakmoor {

class Button;
class Catalog;
class SceneObject;
class Label;
class MultiPlayerAnimation;
class MultiPlayerHealth;
class MultiPlayerMovement;

struct MatchAvatarParts {
  SceneObject* avatar = nullptr;
  GamePlayWidgets widgets;
  Label* teamText = nullptr;
  Label* playerInRoom = nullptr;
  Button* leave = nullptr;
  SceneObject* hand = nullptr;
  SceneObject* handKnife = nullptr;
  SceneObject* handGrenade = nullptr;
  SceneObject* camera = nullptr;
  MultiPlayerMovement* movement = nullptr;
  MultiPlayerAnimation* animation = nullptr;
  MultiPlayerHealth* health = nullptr;
};

// The weapons, the attack and the controls of a match avatar.
void AddMatchWeapons(MatchAvatarParts& parts);
// The match's bullet, muzzle flash and the other projectiles.
void RegisterMatchProjectileTemplates(Catalog& catalog);

}  // namespace brakmoor
