#pragma once
// The game's key actions as the settings show them, and the rules of changing their keys.
// The keys of an action are kept in the preferences under "Controls.<name>", as key names
// separated by commas ("W,Up", "Mouse Left"); the window's controls read them from there.

#include <span>
#include <string>
#include <vector>

namespace brakmoor {

class Preferences;

struct KeyAction {
  const char* name;
  const char* caption;      // as the settings page shows it
  const char* defaultKeys;
  bool changeable = true;   // Pause keeps Escape: the menu and the levels go back with it
};

std::span<const KeyAction> GameKeyActions();
// The default keys of the action `name`; empty for an unknown one.
std::string DefaultKeysOf(const std::string& name);

// The key names of an action: its stored ones, else its defaults.
std::vector<std::string> KeysOf(const Preferences& prefs, const KeyAction& action);
// "W, UP": the keys as a label shows them.
std::string KeysCaption(const std::vector<std::string>& keys);

// Makes `key` the only key of `actions[index]`. Refused, naming the action that holds it, when
// another action has the key already, and without a name for a key that cannot be stored (none,
// or the comma); then nothing changes. Key names compare without case.
struct RebindResult {
  bool done = false;
  const KeyAction* holder = nullptr;
};
RebindResult Rebind(Preferences& prefs, std::span<const KeyAction> actions, std::size_t index, const std::string& key);
// Every action back to its default keys.
void ResetKeys(Preferences& prefs, std::span<const KeyAction> actions);

}  // namespace brakmoor
