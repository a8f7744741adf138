#pragma once
// The stat component of each rifle model: damage per bullet, shots per second and magazine
// size, copied from the rifle's state hub member when the model is first activated. One class
// for all seventeen; the weapon index picks the rifle's row of the rifle catalogue, which also
// names the component (`ak101state` ... `smgmk1state`).

#include <cstdint>
#include <string_view>

#include "platform/component.h"

namespace brakmoor {

class SceneObject;

class RifleState : public Component {
 public:
  explicit RifleState(int weaponIndex) : weaponIndex_(weaponIndex) {}

  float damage = 0;
  float fireRate = 0;
  float reloadSpeed = 0;  // kept with the others; the reload has a fixed length
  std::int32_t clipSize = 0;

  int weaponIndex() const { return weaponIndex_; }
  // The component's name in the catalogue.
  std::string_view name() const;

 protected:
  // Copies the hub member; without a hub the stats stay zero.
  void OnCreate() override;

 private:
  int weaponIndex_;
};

// Adds the stat component of `weaponIndex` (0 to 16) to a rifle model; null outside.
RifleState* AddRifleState(SceneObject& model, int weaponIndex);

}  // namespace brakmoor
