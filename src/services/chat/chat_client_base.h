#pragma once
// What the chat clients have in common, whichever service they talk to: their state, and the
// way what they report reaches the game's listener, on the device's main thread in a delivery
// step and only while the listener's owner lives.

#include <functional>
#include <memory>

#include "platform/clients/chat_client.h"
#include "platform/handle.h"

namespace brakmoor {

class Device;

class ChatClientBase : public ChatClient {
 public:
  ChatClientState State() const override { return state_; }

 protected:
  ChatClientBase(Device& device, ChatListener& listener, const Referenceable& owner);
  ~ChatClientBase() override;

  // Hands `work` to the device's next delivery step; dropped if this client is gone by then.
  void Later(std::function<void()> work);
  // Runs `report` on the listener unless its owner is gone.
  void Report(const std::function<void(ChatListener&)>& report);
  // A change asked for by the game is reported in the next delivery step; one made in a
  // delivery step is reported there and then.
  void SetState(ChatClientState state, bool inDelivery);
  // A request made without a connection: refused in the next delivery step.
  void RefuseUnconnected();

  Device& device_;
  std::shared_ptr<LifeToken> alive_ = std::make_shared<LifeToken>();
  ChatClientState state_ = ChatClientState::Disconnected;

 private:
  ChatListener& listener_;
  std::shared_ptr<LifeToken> owner_;
};

}  // namespace brakmoor
