#pragma once
// The chat service as the game sees it: a connection under the player's name, the presence
// of the player's friends as whole-number states, the player's own state, channel
// subscriptions and private messages between friends.
//
// Requests return at once. What they lead to (connected, a friend's state, a message, a
// refusal) is reported later, on the device's main thread in a frame's delivery step, to the
// listener the client was made for, never inside the request. The implementation (the chat
// service in the process, or a server's) is installed on the device as a ChatService, which
// makes the clients; game code sees only these interfaces.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brakmoor {

class Referenceable;

// Presence states: a whole number per user. 0 is offline (also what a user's friends are
// told when its connection ends); 2 is online. Other values up to kMaxPresenceState are
// carried as they are; the game treats them as offline.
inline constexpr int kPresenceOffline = 0;
inline constexpr int kPresenceOnline = 2;
inline constexpr int kMaxPresenceState = 255;

enum class ChatErrorCode {
  NotConnected,     // a request without a connection
  BadTicket,        // connecting with no valid backend session ticket
  WrongUser,        // connecting under a name that is not the ticket's player's
  NotFriend,        // the recipient or the watched user is not on the sender's friend list
  EmptyText,
  TextTooLong,
  InvalidText,      // not UTF-8
  ControlCharacter, // a control character other than a line break
  RateLimited,      // too many messages in a short time
  MailboxFull,      // the offline recipient has too many messages waiting
  BadState,         // a presence state out of range
  BadChannel,       // an empty or over-long channel name, or too many channels
  Unavailable,      // the service cannot check the request now
  BadVersion,       // the client speaks another version of the chat protocol
};
const char* ChatErrorName(ChatErrorCode code);

// A refused request: the code and one line for the player and the log.
struct ChatError {
  ChatErrorCode code = ChatErrorCode::Unavailable;
  std::string message;
};

enum class ChatClientState { Disconnected, Connecting, Connected, Disconnecting };
const char* ChatStateName(ChatClientState state);

// Why a connection ended: asked for; refused at connecting (see the error); the same user
// connected elsewhere; the connection to the service was lost.
enum class ChatDisconnectReason { Requested, Refused, Replaced, Lost };
const char* ChatReasonName(ChatDisconnectReason reason);

struct ChatConnectSettings {
  std::string appId;       // the game's chat application
  std::string appVersion;  // the same version the room service is connected with
  std::string userId;      // the player's display name, checked against its session ticket; empty
                           // while the player has none (the service then names it by its player id)
};

// What a chat client reports; every method does nothing unless overridden.
class ChatListener {
 public:
  virtual ~ChatListener() = default;
  virtual void OnConnected() {}
  virtual void OnDisconnected(ChatDisconnectReason) {}
  virtual void OnChatStateChanged(ChatClientState) {}
  // A private message to or from this user; `channel` names the two users' conversation.
  virtual void OnPrivateMessage(const std::string& /*sender*/, const std::string& /*message*/,
                                const std::string& /*channel*/) {}
  // A watched friend's state changed (or is reported on being added to the watch list).
  virtual void OnStatusUpdate(const std::string& /*user*/, int /*state*/, bool /*gotMessage*/,
                              const std::string& /*message*/) {}
  virtual void OnSubscribed(const std::vector<std::string>& /*channels*/, const std::vector<bool>& /*results*/) {}
  virtual void OnUnsubscribed(const std::vector<std::string>& /*channels*/) {}
  // A request of this client was refused; nothing changed.
  virtual void OnRequestRefused(const ChatError&) {}
};

class ChatClient {
 public:
  virtual ~ChatClient() = default;  // a live connection ends with the client
  // Connects under `settings.userId`. A request while connected or connecting is ignored.
  virtual void Connect(const ChatConnectSettings& settings) = 0;
  virtual void Disconnect() = 0;
  virtual ChatClientState State() const = 0;
  // The requests below are sent once connected (or, asked for while connecting, once the
  // connection is made); without a connection they are refused with NotConnected.
  virtual void Subscribe(const std::vector<std::string>& channels) = 0;
  virtual void Unsubscribe(const std::vector<std::string>& channels) = 0;
  // Watches the presence of these users, each of whom must be on the player's backend
  // friend list.
  virtual void AddFriends(const std::vector<std::string>& users) = 0;
  virtual void RemoveFriends(const std::vector<std::string>& users) = 0;
  virtual void SetOnlineState(int state, const std::optional<std::string>& message = std::nullopt) = 0;
  virtual void SendPrivateMessage(const std::string& recipient, const std::string& text) = 0;
};

// Makes the chat clients of a device. `owner` bounds the reports: once it is destroyed,
// nothing more reaches `listener`.
class ChatService {
 public:
  virtual ~ChatService() = default;
  virtual std::unique_ptr<ChatClient> NewClient(ChatListener& listener, const Referenceable& owner) = 0;
};

}  // namespace brakmoor
