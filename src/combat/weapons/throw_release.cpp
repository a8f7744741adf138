/*
 * Makes a spawner throw by switching it off and on again, with both releases also callable by name
 * through the call table.
 */
#include "combat/weapons/throw_release.h"

namespace brakmoor {

namespace {

void Restart(const Ref<Component>& spawner) {
  if (!spawner) return;
  // Off comes first because the spawner may still be enabled from the previous throw.
  spawner->SetEnabled(false);
  spawner->SetEnabled(true);
}

}  // namespace

const CallTable* ThrowRelease::calls() const {
  static const CallTable table({
      CallTable::Entry("ReleaseKnife", &ThrowRelease::ReleaseKnife),
      CallTable::Entry("ReleaseGrenade", &ThrowRelease::ReleaseGrenade),
  });
  return &table;
}

void ThrowRelease::ReleaseKnife() { Restart(knifeSpawner); }
void ThrowRelease::ReleaseGrenade() { Restart(grenadeSpawner); }

}  // namespace brakmoor
