/*
 * Turns chat requests into packets on an ENet link, and the packets that come back into listener
 * calls. Everything incoming passes through Service(), run by a stage of the device: it polls the
 * link, greets the server once the link opens and hands decoded packets to Dispatch(). The shared
 * state_ decides whether a request is sent, queued in pending_ or refused. A connection finishes
 * in End(), reached by a Goodbye packet or by the link closing, so Disconnect() only starts the
 * ending and the listener hears of it from a later Service().
 */
#include "services/chat/network_chat_client.h"

#include <chrono>
#include <vector>

#include "platform/device.h"
#include "services/chat/chat_client_base.h"
#include "services/chat/chat_wire.h"
#include "services/rooms/enet_transport.h"

namespace brakmoor {
namespace {

using rooms::LinkEvent;

class NetworkChatClient final : public ChatClientBase {
 public:
  NetworkChatClient(Device& device, const NetworkChatOptions& options, ChatListener& listener,
                    const Referenceable& owner)
      : ChatClientBase(device, listener, owner), options_(options) {
    // The stage holds its own share of alive_, so the flag can still be read after the client is
    // destroyed; it is checked before anything is reached through `this`.
    device_.AddStage(Device::Stage::Deliver, [this, alive = alive_] {
      if (alive->alive) Service();
    });
  }

  ~NetworkChatClient() override {
    alive_->alive = false;
    if (link_) link_->Close();  // the server hears of it at once, not only at its timeout
  }

  void Connect(const ChatConnectSettings& settings) override {
    if (state_ != ChatClientState::Disconnected) return;
    settings_ = settings;
    // Cleared for each connection: a value left from an earlier Disconnect() would make a lost
    // link report Requested.
    requested_ = false;
    SetState(ChatClientState::Connecting, false);
    if (options_.where) {
      auto [host, port] = options_.where();
      link_ = std::make_unique<rooms::EnetLink>(std::move(host), port);
    } else {
      link_ = std::make_unique<rooms::EnetLink>(options_.host, options_.port);
    }
    link_->Open();
  }

  // Leaves the link in place so that Service() can still poll its Closed event, which leads to
  // End(). Queued requests are dropped here, and new ones are refused while the state is
  // Disconnecting.
  void Disconnect() override {
    if (state_ == ChatClientState::Disconnected || state_ == ChatClientState::Disconnecting) return;
    SetState(ChatClientState::Disconnecting, false);
    requested_ = true;
    pending_.clear();
    if (link_) link_->Close();
  }

  void Subscribe(const std::vector<std::string>& channels) override { Request(chat::wire::Subscribe{channels}); }
  void Unsubscribe(const std::vector<std::string>& channels) override { Request(chat::wire::Unsubscribe{channels}); }
  void AddFriends(const std::vector<std::string>& users) override { Request(chat::wire::AddFriends{users}); }
  void RemoveFriends(const std::vector<std::string>& users) override { Request(chat::wire::RemoveFriends{users}); }
  void SetOnlineState(int state, const std::optional<std::string>& message) override {
    // The packet carries a flag beside the text, so no message (false, "") stays distinct from an
    // empty one (true, "").
    Request(chat::wire::SetPresence{state, message.has_value(), message.value_or("")});
  }
  void SendPrivateMessage(const std::string& recipient, const std::string& text) override {
    Request(chat::wire::SendPrivate{recipient, text});
  }

 private:
  void Send(const chat::wire::Packet& packet) {
    const auto bytes = chat::wire::Encode(packet);
    link_->Send(rooms::wire::Channel::Reliable, bytes);
  }

  void Request(chat::wire::Packet packet) {
    if (state_ == ChatClientState::Connected) return Send(packet);
    if (state_ == ChatClientState::Connecting) return pending_.push_back(std::move(packet));
    RefuseUnconnected();
  }

  // Runs inside Service()'s event loop. The events sit in a local vector there, so they outlive
  // the link, and the loop's check of link_ stops it before the next one. Clearing pending_ keeps
  // this connection's requests out of the next.
  void End(ChatDisconnectReason reason) {
    link_.reset();
    pending_.clear();
    SetState(ChatClientState::Disconnected, true);
    Report([reason](ChatListener& l) { l.OnDisconnected(reason); });
  }

  bool Awaiting() const {
    return state_ == ChatClientState::Connecting || state_ == ChatClientState::Disconnecting;
  }

  void Service() {
    if (!link_) return;
    std::vector<LinkEvent> events;
    link_->Poll(events);
    // Polls on after an empty first poll until an event comes or the deadline passes: with the
    // default of 2, an unanswered connect holds this step for about two seconds. A connected
    // client does not wait here.
    if (options_.answerEachFrame && events.empty() && Awaiting()) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.answerWaitSeconds);
      while (events.empty() && std::chrono::steady_clock::now() < until) link_->Poll(events, 10);
    }
    for (LinkEvent& e : events) {
      // An earlier event of this batch may have ended the connection; what remains belonged to it
      // and is dropped.
      if (!alive_->alive || !link_) return;
      switch (e.kind) {
        case LinkEvent::Kind::Opened:
          Send(chat::wire::Hello{chat::wire::kVersion, settings_.appVersion,
                                 options_.ticket ? options_.ticket() : std::string(), settings_.userId});
          break;
        case LinkEvent::Kind::Packet:
          // A packet that decodes but is of a kind clients send is dropped like one that does not
          // decode; the connection stays up.
          if (auto packet = chat::wire::Decode(e.packet); packet && !chat::wire::FromClient(*packet)) {
            Dispatch(*packet);
          } else {
            device_.log().Error("Chat service: a malformed packet from the server was dropped");
          }
          break;
        case LinkEvent::Kind::Closed:
          End(requested_ ? ChatDisconnectReason::Requested : ChatDisconnectReason::Lost);
          return;
      }
    }
  }

  void Dispatch(const chat::wire::Packet& packet) {
    namespace w = chat::wire;
    std::visit(
        [this](const auto& m) {
          using T = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<T, w::Welcome>) {
            // A second Welcome, or one arriving after Disconnect(), must not bring the state back
            // to Connected.
            if (state_ != ChatClientState::Connecting) return;
            SetState(ChatClientState::Connected, true);
            Report([](ChatListener& l) { l.OnConnected(); });
            // The exchange empties pending_ before the first send, so each queued request goes out
            // once, in the order asked.
            for (auto& request : std::exchange(pending_, {})) Send(request);
          } else if constexpr (std::is_same_v<T, w::Goodbye>) {
            // Passes on the server's own reason. As End() drops the link, a Closed event later in
            // the same batch is not reported as a second disconnection.
            End(m.reason);  // the server drops the connection after this
          } else if constexpr (std::is_same_v<T, w::Status>) {
            Report([&](ChatListener& l) { l.OnStatusUpdate(m.user, m.state, m.hasMessage, m.message); });
          } else if constexpr (std::is_same_v<T, w::Message>) {
            Report([&](ChatListener& l) { l.OnPrivateMessage(m.sender, m.text, m.channel); });
          } else if constexpr (std::is_same_v<T, w::SubscribeResult>) {
            Report([&](ChatListener& l) { l.OnSubscribed(m.channels, m.results); });
          } else if constexpr (std::is_same_v<T, w::UnsubscribeResult>) {
            Report([&](ChatListener& l) { l.OnUnsubscribed(m.channels); });
          } else if constexpr (std::is_same_v<T, w::Refusal>) {
            Report([&](ChatListener& l) { l.OnRequestRefused(ChatError{m.code, m.message}); });
          }
        },
        packet);
  }

  NetworkChatOptions options_;
  // Kept from Connect() because the Hello that needs them is sent later, when the link opens.
  ChatConnectSettings settings_;
  // Null while disconnected; after Disconnect() it stays until Closed or Goodbye is handled.
  std::unique_ptr<rooms::EnetLink> link_;
  bool requested_ = false;  // the game asked for the disconnection
  std::vector<chat::wire::Packet> pending_;
};

}  // namespace

NetworkChatService::NetworkChatService(Device& device, NetworkChatOptions options)
    : device_(device), options_(std::move(options)) {}

std::unique_ptr<ChatClient> NetworkChatService::NewClient(ChatListener& listener, const Referenceable& owner) {
  return std::make_unique<NetworkChatClient>(device_, options_, listener, owner);
}

}  // namespace brakmoor
