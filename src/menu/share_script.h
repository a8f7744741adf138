#pragma once
// The share button: hands a short text about the game with the download link to the
// device's share sheet. On the desktop the text goes to the clipboard when a display and a
// clipboard tool are there, and is printed otherwise; the log says which.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/sequence.h"

namespace brakmoor {

class Button;

class ShareScript : public Component {
 public:
  Ref<Button> shareButton;
  bool isFocus = true;  // the application has focus
  bool isProcessing = false;

  // The text shared: a fixed introduction, a blank line, then `updateLink`.
  static std::string ShareMessage(const std::string& updateLink);

  void ShareText();
  // The window tells when the application gains or loses focus.
  void OnApplicationFocus(bool focus) { isFocus = focus; }

  const CallTable* calls() const override;

 protected:
  void OnStart() override;

 private:
  Sequence ShareSequence();
  void ShareOnDesktop(const std::string& text);
};

}  // namespace brakmoor
