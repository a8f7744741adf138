/*
 * Holds the table of key actions and works out, stores and resets their keys. Reading goes through
 * KeysOf, which splits the stored text and falls back to the table's defaults. Rebind uses the
 * same reading to look for clashes before it writes, so defaults that were never stored count as
 * taken too.
 */
#include "menu/key_bindings.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/preferences.h"

namespace brakmoor {
namespace {

// The order matters: callers address an action by its index, and the page's labels follow it. The
// names form the preference keys, so renaming one loses the player's stored choice.
constexpr KeyAction kActions[] = {
    {"MoveForward", "MOVE FORWARD", "W,Up"},
    {"MoveBack", "MOVE BACK", "S,Down"},
    {"MoveLeft", "MOVE LEFT", "A,Left"},
    {"MoveRight", "MOVE RIGHT", "D,Right"},
    {"Fire", "FIRE", "Mouse Left"},
    {"Crouch", "CROUCH", "C"},
    {"Sprint", "SPRINT", "Left Shift,Right Shift"},
    {"Rifle1", "RIFLE 1", "1"},
    {"Rifle2", "RIFLE 2", "2"},
    {"Rifle3", "RIFLE 3", "3"},
    {"Bazooka", "BAZOOKA", "4"},
    {"Knife", "KNIFE", "F"},
    {"Grenade", "GRENADE", "G"},
    {"Medicine", "MEDICINE", "H"},
    {"Pause", "PAUSE", "Escape", false},
};

std::string PrefsKey(const KeyAction& a) { return std::string("Controls.") + a.name; }

// Trims spaces around each name but keeps those inside, and drops empty pieces: " Mouse Left, ,Up"
// gives "Mouse Left" and "Up".
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> keys;
  std::stringstream in(text);
  std::string name;
  while (std::getline(in, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) keys.push_back(name);
  }
  return keys;
}

bool SameKey(const std::string& a, const std::string& b) {
  // Both ends are passed, so names of different length never match. The unsigned char casts keep
  // tolower defined for negative chars.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::span<const KeyAction> GameKeyActions() { return kActions; }

std::string DefaultKeysOf(const std::string& name) {
  for (const KeyAction& a : kActions)
    if (name == a.name) return a.defaultKeys;
  return {};
}

// Falls back to the defaults both when nothing is stored and when the stored text holds no name,
// such as ",".
std::vector<std::string> KeysOf(const Preferences& prefs, const KeyAction& action) {
  std::vector<std::string> keys = Split(prefs.ReadString(PrefsKey(action), action.defaultKeys));
  return keys.empty() ? Split(action.defaultKeys) : keys;
}

std::string KeysCaption(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys) {
    if (!text.empty()) text += ", ";
    for (char c : k) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

RebindResult Rebind(Preferences& prefs, std::span<const KeyAction> actions, std::size_t index, const std::string& key) {
  // A comma separates the stored keys: that key cannot be kept.
  if (index >= actions.size() || !actions[index].changeable || key.empty() || key.find(',') != std::string::npos)
    return {};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // The action's own keys are no clash: choosing W for "W,Up" succeeds and leaves just W.
    if (i == index) continue;
    for (const std::string& k : KeysOf(prefs, actions[i]))
      if (SameKey(k, key)) return {false, &actions[i]};
  }
  prefs.WriteString(PrefsKey(actions[index]), key);
  return {true, nullptr};
}

void ResetKeys(Preferences& prefs, std::span<const KeyAction> actions) {
  for (const KeyAction& a : actions) prefs.WriteString(PrefsKey(a), a.defaultKeys);
}

}  // namespace brakmoor
