/*
 * Carries chat reports to the game's listener through the device's queue, guarded by two life
 * tokens: this client's own and the listener owner's.
 */
#include "services/chat/chat_client_base.h"

#include "platform/device.h"

namespace brakmoor {

ChatClientBase::ChatClientBase(Device& device, ChatListener& listener, const Referenceable& owner)
    : device_(device), listener_(listener), owner_(owner.lifeToken()) {}

ChatClientBase::~ChatClientBase() { alive_->alive = false; }

void ChatClientBase::Later(std::function<void()> work) {
  // The lambda holds the token itself, so it can ask whether the client lives even after the
  // client's memory is freed.
  device_.Post([alive = alive_, work = std::move(work)] {
    if (alive->alive) work();
  });
}

void ChatClientBase::Report(const std::function<void(ChatListener&)>& report) {
  if (owner_->alive) report(listener_);
}

void ChatClientBase::SetState(ChatClientState state, bool inDelivery) {
  if (state_ == state) return;
  state_ = state;
  if (inDelivery) return Report([state](ChatListener& l) { l.OnChatStateChanged(state); });
  // State() already gives the new value; `state` is captured by value, so two quick changes give
  // two reports.
  Later([this, state] { Report([state](ChatListener& l) { l.OnChatStateChanged(state); }); });
}

void ChatClientBase::RefuseUnconnected() {
  Later([this] {
    Report([](ChatListener& l) {
      l.OnRequestRefused(ChatError{ChatErrorCode::NotConnected, "Not connected to the chat service"});
    });
  });
}

}  // namespace brakmoor
