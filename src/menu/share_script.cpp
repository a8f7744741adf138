/*
 * Starts a share when the button is pressed: a sequence builds the message from the hub's update
 * link, delivers it, then waits for focus. The isProcessing flag spans delivery and wait, so
 * presses cannot overlap.
 */
#include "menu/share_script.h"

#include <cstdio>

#include "platform/application.h"
#include "platform/call_table.h"
#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* ShareScript::calls() const {
  // Built on the first call and shared by all instances, so the returned pointer outlives any one
  // component.
  static const CallTable table({CallTable::Entry("ShareText", &ShareScript::ShareText)});
  return &table;
}

std::string ShareScript::ShareMessage(const std::string& updateLink) {
  return "Brakmoor\nOnline Single Player And Multiplayer Battle Arena\nGet the Brakmoor Game from the link below.\n\n" +
         updateLink;
}

void ShareScript::OnStart() {
  if (!shareButton) return;
  // The action holds a handle and checks it on each press, because the button may outlast this
  // component.
  Ref<ShareScript> self(*this);
  shareButton->clickActions.Add([self] {
    if (ShareScript* s = self.get()) s->ShareText();
  });
}

// A press while a share is under way does nothing.
void ShareScript::ShareText() {
  if (!isProcessing) StartSequence(ShareSequence());
}

Sequence ShareScript::ShareSequence() {
  const GameManager* hub = GameManager::Instance();
  // Without a hub or a link the introduction is still shared, with nothing after its blank line.
  const std::string text = ShareMessage(hub && hub->UpdateLink ? *hub->UpdateLink : std::string());
  isProcessing = true;
  ShareOnDesktop(text);
  // The share sheet takes the focus while it is up; the share ends when it comes back.
  co_await WaitUntil([this] { return isFocus; });
  isProcessing = false;
}

void ShareScript::ShareOnDesktop(const std::string& text) {
  if (Application::DisplayAvailable()) {
    // An empty tool name means nothing was copied, so control falls through to printing.
    if (const std::string tool = CopyToDesktopClipboard(text); !tool.empty()) {
      log().Info("Share: the text is on the clipboard (" + tool + ")");
      return;
    }
    log().Info("Share: no clipboard tool answered; the text is printed");
  } else {
    log().Info("Share: no display; the text is printed");
  }
  std::fputs((text + "\n").c_str(), stdout);
  // Redirected output is usually buffered; flushing makes the text appear at once.
  std::fflush(stdout);
}

}  // namespace brakmoor
