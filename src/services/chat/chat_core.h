#pragma once
// The chat service's own logic, shared by every connection it serves (in the process or
// behind a server): sessions under checked names, presence and who watches it, private
// messages between friends, messages kept for offline friends, channel subscriptions.
//
// Who a session is and whom it holds as friends comes from a Directory (the game backend),
// time from an injected clock, so tests step it. Every request is checked whole before it
// changes anything; a refusal is reported to the requesting session only. Safe to use from
// several threads; what a session is told reaches its sink in order, from inside the call
// that caused it (the sink must not call back into the core).

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/clients/chat_client.h"

namespace brakmoor::chat {

using Clock = std::function<std::int64_t()>;  // milliseconds, never running backwards
std::int64_t SteadyNowMs();

// The backend's answers about a session ticket. A server asks from several threads at once.
class Directory {
 public:
  struct Identity {
    std::string playerId;
    std::string displayName;  // the chat name
  };
  virtual ~Directory() = default;
  // Whose the ticket is; none when it is not a live ticket.
  virtual std::optional<Identity> WhoIs(const std::string& ticket) = 0;
  // The display names on the ticket's player's friend list; none when it cannot be read.
  virtual std::optional<std::vector<std::string>> FriendNames(const std::string& ticket) = 0;
};

struct ChatOptions {
  Clock clock = SteadyNowMs;
  std::size_t maxTextBytes = 500;  // a private message or a presence message, in UTF-8 bytes
  // Private messages per sender: a burst, then a steady rate.
  double messageBurst = 10;
  double messagesPerSecond = 2;
  // Messages to a friend who is not connected wait this long, at most this many per
  // recipient, and are delivered when the friend connects.
  std::int64_t offlineMessageLifetimeMs = 24 * 3600 * 1000;
  std::size_t maxWaitingPerRecipient = 100;
  // A friend list is read again when a name not on it is asked for: a few times at once,
  // then once per this time.
  double friendListReadBurst = 3;
  std::int64_t friendListRefreshMs = 2000;
  std::size_t maxChannels = 16;
  std::size_t maxChannelNameBytes = 64;
  std::size_t maxWatchedUsers = 500;
};

// Refuses what the service does not carry: empty, over `maxBytes`, not UTF-8, or with a
// control character other than a line break ("\n", "\r").
std::optional<ChatError> CheckText(std::string_view text, std::size_t maxBytes);

using SessionId = std::uint64_t;

// What a session is told.
struct Connected {};
struct Disconnected {
  ChatDisconnectReason reason;
};
struct StatusUpdate {
  std::string user;
  int state = 0;
  std::optional<std::string> message;
};
struct PrivateMessage {
  std::string sender;
  std::string text;
  std::string channel;
};
struct Subscribed {
  std::vector<std::string> channels;
  std::vector<bool> results;
};
struct Unsubscribed {
  std::vector<std::string> channels;
};
struct Refused {
  ChatError error;
};
using Event = std::variant<Connected, Disconnected, StatusUpdate, PrivateMessage, Subscribed, Unsubscribed, Refused>;
using Sink = std::function<void(const Event&)>;

// The conversation of two users, the same from both ends.
std::string ConversationName(const std::string& a, const std::string& b);

class ChatCore {
 public:
  ChatCore(Directory& directory, ChatOptions options = {});
  ChatCore(const ChatCore&) = delete;
  ChatCore& operator=(const ChatCore&) = delete;

  // Connects `userId` if the ticket is that player's (a player with no display name yet
  // gives an empty user id and is named "#" and its player id): the sink is told Connected and then
  // the messages that waited for it. A session of the same user already connected is told
  // Disconnected(Replaced) and ends. Refused: the error, and no session (0).
  struct ConnectResult {
    SessionId session = 0;
    std::optional<ChatError> error;
  };
  ConnectResult Connect(const std::string& ticket, const std::string& userId, Sink sink);

  // Connect in its two steps, for a server that must not wait for the backend while it
  // serves the others: Check asks the directory who the ticket is and whom it holds as
  // friends (and touches nothing of the core: call it from any thread, no lock held);
  // Admit then makes the session from the answers, or refuses with Check's error.
  struct Admission {
    std::string ticket;
    std::string name;
    std::vector<std::string> friends;
    std::optional<ChatError> error;
  };
  Admission Check(const std::string& ticket, const std::string& userId) const;
  ConnectResult Admit(Admission admission, Sink sink);
  // Ends the session; those watching it are told state 0 if they saw anything else.
  void Disconnect(SessionId session);

  void AddFriends(SessionId session, const std::vector<std::string>& users);
  void RemoveFriends(SessionId session, const std::vector<std::string>& users);
  void SetPresence(SessionId session, int state, const std::optional<std::string>& message);
  void SendPrivate(SessionId session, const std::string& recipient, const std::string& text);
  void Subscribe(SessionId session, const std::vector<std::string>& channels);
  void Unsubscribe(SessionId session, const std::vector<std::string>& channels);

  // Drops waiting messages past their lifetime (also done as messages are stored).
  void Expire();

  std::size_t sessionCount() const;
  std::size_t waitingCount() const;

 private:
  struct Session {
    SessionId id = 0;
    std::string name;
    std::string ticket;
    Sink sink;
    int state = kPresenceOffline;
    std::optional<std::string> stateMessage;
    std::set<std::string, std::less<>> friends;  // the backend's list, as last read
    double friendReads = 0;  // reads of the friend list that may be made now
    std::int64_t friendReadsAtMs = 0;
    std::set<std::string, std::less<>> watching;
    std::set<std::string, std::less<>> channels;
    double tokens = 0;  // messages that may be sent now
    std::int64_t tokensAtMs = 0;
  };
  struct Waiting {
    std::string sender;
    std::string text;
    std::int64_t expiresAtMs = 0;
  };

  Session* Find(SessionId id);
  void Refuse(Session& s, ChatErrorCode code, std::string message);
  // Whether `user` is on the session's friend list, reading the list again if it may be old.
  bool IsFriend(Session& s, const std::string& user);
  bool TakeToken(Session& s);
  static bool Take(double& tokens, std::int64_t& atMs, std::int64_t now, double burst, double perSecond);
  void Publish(const Session& s);
  void Tell(SessionId id, const Event& e);
  void EndLocked(Session& s);
  void ExpireQueue(const std::string& recipient, std::int64_t now);
  void ExpireLocked(std::int64_t now);

  Directory& directory_;
  ChatOptions options_;
  mutable std::mutex mutex_;
  SessionId nextId_ = 1;
  std::unordered_map<SessionId, Session> sessions_;
  std::unordered_map<std::string, SessionId> byName_;
  // user -> the sessions watching that user's presence
  std::unordered_map<std::string, std::set<SessionId>> watchers_;
  std::unordered_map<std::string, std::deque<Waiting>> waiting_;
  std::size_t waitingTotal_ = 0;
};

}  // namespace brakmoor::chat
