/*
 * Gives a ChatClient that talks to a ChatCore directly, without the wire format. Connecting and
 * disconnecting run as deferred steps; the core's events are posted to the device and turned into
 * listener calls by Dispatch. Requests go straight to the core once connected, wait in pending_
 * while connecting and are refused otherwise. Each attempt carries a number from connection_, and
 * a deferred step or event whose number no longer matches does nothing.
 */
#include "services/chat/embedded_chat_client.h"

#include <vector>

#include "platform/device.h"
#include "services/chat/chat_client_base.h"

namespace brakmoor {
namespace {

class EmbeddedChatClient final : public ChatClientBase {
 public:
  EmbeddedChatClient(Device& device, std::shared_ptr<chat::ChatCore> core, const EmbeddedChatOptions& options,
                     ChatListener& listener, const Referenceable& owner)
      : ChatClientBase(device, listener, owner), core_(std::move(core)), options_(options) {}

  ~EmbeddedChatClient() override {
    // Cleared first, so events already posted, and those the Disconnect below may cause, find the
    // flag false and leave this object alone.
    alive_->alive = false;
    if (session_) core_->Disconnect(session_);
  }

  void Connect(const ChatConnectSettings& settings) override {
    if (state_ != ChatClientState::Disconnected) return;
    SetState(ChatClientState::Connecting, false);
    // The first Connect takes 1, the end of that connection moves the counter to 2 and the next
    // Connect takes 3, so whatever still carries 1 is dropped.
    const std::uint64_t connection = ++connection_;
    Later([this, connection, userId = settings.userId] {
      if (connection != connection_ || state_ != ChatClientState::Connecting) return;
      auto result = core_->Connect(options_.ticket ? options_.ticket() : std::string(), userId, SinkFor(connection));
      if (result.error) {
        // The queue, counter and state change before the refusal is reported, so a listener that
        // reacts to it finds a client ready for a new Connect, and late events of this attempt are
        // dropped.
        pending_.clear();
        ++connection_;
        SetState(ChatClientState::Disconnected, true);
        Report([&](ChatListener& l) { l.OnRequestRefused(*result.error); });
        Report([](ChatListener& l) { l.OnDisconnected(ChatDisconnectReason::Refused); });
        return;
      }
      session_ = result.session;  // its Connected report is on the way
    });
  }

  void Disconnect() override {
    if (state_ == ChatClientState::Disconnected || state_ == ChatClientState::Disconnecting) return;
    SetState(ChatClientState::Disconnecting, false);
    // The counter is not advanced yet, so events go on being delivered until End. If the
    // connection ends for another reason first, the number differs and End does not run twice.
    const std::uint64_t connection = connection_;
    Later([this, connection] {
      if (connection == connection_) End(ChatDisconnectReason::Requested);
    });
  }

  void Subscribe(const std::vector<std::string>& channels) override {
    Request([this, channels] { core_->Subscribe(session_, channels); });
  }
  void Unsubscribe(const std::vector<std::string>& channels) override {
    Request([this, channels] { core_->Unsubscribe(session_, channels); });
  }
  void AddFriends(const std::vector<std::string>& users) override {
    Request([this, users] { core_->AddFriends(session_, users); });
  }
  void RemoveFriends(const std::vector<std::string>& users) override {
    Request([this, users] { core_->RemoveFriends(session_, users); });
  }
  void SetOnlineState(int state, const std::optional<std::string>& message) override {
    Request([this, state, message] { core_->SetPresence(session_, state, message); });
  }
  void SendPrivateMessage(const std::string& recipient, const std::string& text) override {
    Request([this, recipient, text] { core_->SendPrivate(session_, recipient, text); });
  }

 private:
  // The queued functions read session_ when they run, not when they are made, so requests made
  // before the session exists still use it. They hold copies of their arguments for the same
  // reason.
  void Request(std::function<void()> request) {
    if (state_ == ChatClientState::Connected) return request();
    if (state_ == ChatClientState::Connecting) return pending_.push_back(std::move(request));
    RefuseUnconnected();
  }

  void End(ChatDisconnectReason reason) {
    if (session_) core_->Disconnect(session_);
    session_ = 0;
    pending_.clear();
    ++connection_;
    SetState(ChatClientState::Disconnected, true);
    Report([reason](ChatListener& l) { l.OnDisconnected(reason); });
  }

  // What the core tells this connection, delivered on the main thread in order.
  chat::Sink SinkFor(std::uint64_t connection) {
    return [this, connection, alive = alive_](const chat::Event& event) {
      // The event is copied, since the reference need not outlive this call. The alive flag, held
      // by shared pointer, is tested before connection_ because this object may be destroyed by
      // the time the posted function runs.
      device_.Post([this, connection, alive, event] {
        if (alive->alive && connection == connection_) Dispatch(event);
      });
    };
  }

  void Dispatch(const chat::Event& event) {
    std::visit(
        [this](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, chat::Connected>) {
            if (state_ != ChatClientState::Connecting) return;  // a disconnection is on its way
            SetState(ChatClientState::Connected, true);
            Report([](ChatListener& l) { l.OnConnected(); });
            // Moved out of pending_ before the loop, so a request that changes the queue cannot
            // disturb the iteration. They run in the order they were made, after OnConnected has
            // been reported.
            for (auto& request : std::exchange(pending_, {})) request();
          } else if constexpr (std::is_same_v<T, chat::Disconnected>) {
            session_ = 0;  // the core ended the session already
            End(e.reason);
          } else if constexpr (std::is_same_v<T, chat::StatusUpdate>) {
            Report([&](ChatListener& l) { l.OnStatusUpdate(e.user, e.state, e.message.has_value(), e.message.value_or("")); });
          } else if constexpr (std::is_same_v<T, chat::PrivateMessage>) {
            Report([&](ChatListener& l) { l.OnPrivateMessage(e.sender, e.text, e.channel); });
          } else if constexpr (std::is_same_v<T, chat::Subscribed>) {
            Report([&](ChatListener& l) { l.OnSubscribed(e.channels, e.results); });
          } else if constexpr (std::is_same_v<T, chat::Unsubscribed>) {
            Report([&](ChatListener& l) { l.OnUnsubscribed(e.channels); });
          } else if constexpr (std::is_same_v<T, chat::Refused>) {
            Report([&](ChatListener& l) { l.OnRequestRefused(e.error); });
          }
        },
        event);
  }

  std::shared_ptr<chat::ChatCore> core_;
  EmbeddedChatOptions options_;
  chat::SessionId session_ = 0;
  std::uint64_t connection_ = 0;  // counts connections, so reports of an old one are dropped
  std::vector<std::function<void()>> pending_;
};

}  // namespace

EmbeddedChatService::EmbeddedChatService(Device& device, std::shared_ptr<chat::ChatCore> core,
                                         EmbeddedChatOptions options)
    : device_(device), core_(std::move(core)), options_(std::move(options)) {}

// Each client shares ownership of the core, which therefore outlasts this service while a client
// remains.
std::unique_ptr<ChatClient> EmbeddedChatService::NewClient(ChatListener& listener, const Referenceable& owner) {
  return std::make_unique<EmbeddedChatClient>(device_, core_, options_, listener, owner);
}

}  // namespace brakmoor
