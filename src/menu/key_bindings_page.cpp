/*
 * Runs the rebinding dialogue between the row labels, the key capture and the stored keys. Listen
 * starts a capture and marks the row; OnFrame polls for the key and hands it to Rebind.
 * `listening_` ties these together and must return to -1 whenever a capture ends, or the row would
 * keep its prompt.
 */
#include "menu/key_bindings_page.h"

#include "menu/key_bindings.h"
#include "menu/player_inventory_sfx.h"
#include "platform/device.h"
#include "platform/ui/graphic.h"
#include "platform/ui/key_capture.h"
#include "platform/world.h"

namespace brakmoor {

const CallTable* KeyBindingsPage::calls() const {
  using K = KeyBindingsPage;
  // Static, so the table is built once and the returned pointer stays valid.
  static const CallTable table(std::vector<CallEntry>{
      CallTable::Entry("Listen", &K::Listen),
      CallTable::Entry("ResetKeys", &K::ResetKeys),
  });
  return &table;
}

// An index out of range or an action with fixed keys, such as Pause at 14, is ignored without a
// message.
void KeyBindingsPage::Listen(std::int32_t action) {
  const auto actions = GameKeyActions();
  if (action < 0 || static_cast<std::size_t>(action) >= actions.size() || !actions[static_cast<std::size_t>(action)].changeable)
    return;
  // Set before ShowKeys, which picks the row with the prompt by this value.
  listening_ = action;
  device().Subsystem<KeyCapture>().Listen();
  ShowKeys();
  Say(std::string("PRESS A KEY FOR ") + actions[static_cast<std::size_t>(action)].caption + " (ESC: CANCEL)");
}

void KeyBindingsPage::ResetKeys() {
  if (listening_ >= 0) device().Subsystem<KeyCapture>().Stop();
  listening_ = -1;
  // The qualified name is needed: the member ResetKeys hides the free function here.
  brakmoor::ResetKeys(device().prefs(), GameKeyActions());
  ShowKeys();
  Say("ALL KEYS ARE BACK TO THEIR DEFAULTS");
}

void KeyBindingsPage::OnEnabled() {
  listening_ = -1;
  ShowKeys();
  Say("");
}

void KeyBindingsPage::OnDisabled() {
  // Leaving the page while it listens: the next key works the game again.
  if (listening_ >= 0)
    if (KeyCapture* capture = device().FindSubsystem<KeyCapture>()) capture->Stop();
  listening_ = -1;
}

void KeyBindingsPage::OnFrame() {
  if (listening_ < 0) return;
  KeyCapture& capture = device().Subsystem<KeyCapture>();
  const auto key = capture.Take();
  if (!key) {
    if (!capture.listening()) listening_ = -1, ShowKeys();  // stopped elsewhere
    return;
  }
  const auto actions = GameKeyActions();
  const std::size_t index = static_cast<std::size_t>(listening_);
  listening_ = -1;
  // Escape is caught before Rebind, which would otherwise report it as used by Pause.
  if (*key == "Escape") {
    Say("");
  } else if (const RebindResult r = Rebind(device().prefs(), actions, index, *key); r.done) {
    Say(std::string(actions[index].caption) + ": " + KeysCaption({*key}));
  } else {
    // A refusal without a holder means the key itself cannot be stored, as with the comma.
    Say(r.holder ? KeysCaption({*key}) + " IS ALREADY USED BY " + r.holder->caption : "THAT KEY CANNOT BE USED");
    if (auto* sfx = world().FindFirstInWorld<PlayerInventorySfx>()) sfx->ErrorUI();
  }
  ShowKeys();
}

void KeyBindingsPage::ShowKeys() {
  const auto actions = GameKeyActions();
  // Stops at the shorter of the two lists; rows without a label are skipped.
  for (std::size_t i = 0; i < keyLabels.size() && i < actions.size(); ++i)
    if (Label* l = keyLabels[i].get())
      l->text = static_cast<int>(i) == listening_ ? "PRESS A KEY" : KeysCaption(KeysOf(device().prefs(), actions[i]));
}

void KeyBindingsPage::Say(const std::string& text) {
  if (message) message->text = text;
}

}  // namespace brakmoor
