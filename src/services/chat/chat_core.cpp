/*
 * Runs chat sessions in memory behind one mutex, which the private helpers expect to be held
 * already. A request finds its session by id, does nothing if that has ended, and then either
 * changes state or sends a Refused event. Admit and EndLocked keep sessions_ and byName_ in step,
 * while watchers_ is the reverse of the sessions' watching sets. A message for an absent friend
 * goes into waiting_ and leaves it when Admit delivers it or when it expires.
 */
#include "services/chat/chat_core.h"

#include <algorithm>
#include <chrono>

namespace brakmoor::chat {

// Changes of the wall clock do not move this time; only the difference between two readings has a
// meaning.
std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<ChatError> CheckText(std::string_view text, std::size_t maxBytes) {
  if (text.empty()) return ChatError{ChatErrorCode::EmptyText, "The message is empty"};
  if (text.size() > maxBytes)
    return ChatError{ChatErrorCode::TextTooLong,
                     "The message is longer than " + std::to_string(maxBytes) + " bytes"};
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Decodes one code point per turn: the first byte gives the length and the top bits, each
  // following byte six more. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. Leads C0 and C1 are refused
  // because they could only spell overlong forms of ASCII.
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if (c < 0x80) {
      cp = c, len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      cp = c & 0x1F, len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      cp = c & 0x0F, len = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      cp = c & 0x07, len = 4;
    } else {
      return ChatError{ChatErrorCode::InvalidText, "The message is not valid UTF-8 text"};
    }
    // Must come before the loop below, which would otherwise read past the end of a text cut off
    // mid-sequence.
    if (i + len > n) return ChatError{ChatErrorCode::InvalidText, "The message is not valid UTF-8 text"};
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return ChatError{ChatErrorCode::InvalidText, "The message is not valid UTF-8 text"};
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // E0 80 80 decodes to 0 and is overlong; ED A0 80 decodes to 0xD800, a surrogate; F4 90 80 80
    // gives 0x110000, past the last code point.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return ChatError{ChatErrorCode::InvalidText, "The message is not valid UTF-8 text"};
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
    if (control && cp != '\n' && cp != '\r')
      return ChatError{ChatErrorCode::ControlCharacter, "The message holds a control character"};
    i += len;
  }
  return std::nullopt;
}

// Putting the smaller name first makes both directions agree: "bob" with "ann" and "ann" with
// "bob" both give "ann:bob".
std::string ConversationName(const std::string& a, const std::string& b) {
  return a < b ? a + ":" + b : b + ":" + a;
}

// The directory is held by reference, so it must outlive the core.
ChatCore::ChatCore(Directory& directory, ChatOptions options) : directory_(directory), options_(std::move(options)) {}

ChatCore::Session* ChatCore::Find(SessionId id) {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : &it->second;
}

void ChatCore::Tell(SessionId id, const Event& e) {
  if (Session* s = Find(id); s && s->sink) s->sink(e);
}

void ChatCore::Refuse(Session& s, ChatErrorCode code, std::string message) {
  if (s.sink) s.sink(Refused{ChatError{code, std::move(message)}});
}

ChatCore::ConnectResult ChatCore::Connect(const std::string& ticket, const std::string& userId, Sink sink) {
  return Admit(Check(ticket, userId), std::move(sink));
}

ChatCore::Admission ChatCore::Check(const std::string& ticket, const std::string& userId) const {
  Admission a;
  const auto who = directory_.WhoIs(ticket);
  if (!who) {
    a.error = ChatError{ChatErrorCode::BadTicket, "The session ticket is not valid: sign in again"};
    return a;
  }
  // A player without a display name yet connects with an empty user id and chats under its
  // player id behind a '#', which no display name holds: nobody else can take that name.
  const bool nameless = who->displayName.empty();
  a.name = nameless ? "#" + who->playerId : who->displayName;
  // A nameless player with id p7 may pass "" or "#p7"; a player with a display name must pass
  // exactly that name.
  if (userId != a.name && !(nameless && userId.empty())) {
    a.error = ChatError{ChatErrorCode::WrongUser, "The user id is not the signed-in player's display name"};
    return a;
  }
  auto friends = directory_.FriendNames(ticket);
  if (!friends) {
    a.error = ChatError{ChatErrorCode::Unavailable, "The friend list cannot be read now"};
    return a;
  }
  a.ticket = ticket;
  a.friends = std::move(*friends);
  return a;
}

ChatCore::ConnectResult ChatCore::Admit(Admission a, Sink sink) {
  if (a.error) return {0, std::move(a.error)};
  const std::string& name = a.name;
  std::lock_guard lock(mutex_);
  const std::int64_t now = options_.clock();
  // The old session is told before EndLocked destroys it together with its sink. It ends before
  // the new one is stored, so byName_ leads to one session at a time and watchers see the old
  // presence go offline.
  if (auto old = byName_.find(name); old != byName_.end()) {
    Session& previous = sessions_.at(old->second);
    if (previous.sink) previous.sink(Disconnected{ChatDisconnectReason::Replaced});
    EndLocked(previous);
  }
  const SessionId id = nextId_++;
  Session& s = sessions_[id];
  s.id = id;
  s.name = name;
  s.ticket = std::move(a.ticket);
  s.sink = std::move(sink);
  s.friends.insert(a.friends.begin(), a.friends.end());
  // Both budgets start full: with the default options, 3 list reads and 10 messages at once.
  // Presence starts offline, so watchers hear nothing until SetPresence.
  s.friendReads = options_.friendListReadBurst;
  s.friendReadsAtMs = now;
  s.tokens = options_.messageBurst;
  s.tokensAtMs = now;
  byName_[name] = id;
  if (s.sink) s.sink(Connected{});
  // Expired messages are dropped before delivery; the rest follow Connected, oldest first.
  ExpireQueue(name, now);
  if (auto it = waiting_.find(name); it != waiting_.end()) {
    for (const Waiting& w : it->second)
      if (s.sink) s.sink(PrivateMessage{w.sender, w.text, ConversationName(w.sender, name)});
    waitingTotal_ -= it->second.size();
    waiting_.erase(it);
  }
  return {id, std::nullopt};
}

// The order matters: Publish reads the session's name and state, and the loop its watching set, so
// the session is erased last and `s` must not be used afterwards.
void ChatCore::EndLocked(Session& s) {
  const bool wasSeen = s.state != kPresenceOffline;
  s.state = kPresenceOffline;
  s.stateMessage.reset();
  if (wasSeen) Publish(s);
  for (const std::string& user : s.watching) {
    auto it = watchers_.find(user);
    if (it == watchers_.end()) continue;
    it->second.erase(s.id);
    if (it->second.empty()) watchers_.erase(it);
  }
  if (auto it = byName_.find(s.name); it != byName_.end() && it->second == s.id) byName_.erase(it);
  sessions_.erase(s.id);
}

void ChatCore::Disconnect(SessionId session) {
  std::lock_guard lock(mutex_);
  if (Session* s = Find(session)) EndLocked(*s);
}

bool ChatCore::IsFriend(Session& s, const std::string& user) {
  if (s.friends.contains(user)) return true;
  // A friend added since the list was read: read it again, as often as the budget allows.
  const double perSecond = 1000.0 / static_cast<double>(std::max<std::int64_t>(1, options_.friendListRefreshMs));
  // With friendListRefreshMs at 2000 the budget refills by 1000 / 2000 = 0.5 reads a second, so
  // one read every two seconds.
  if (!Take(s.friendReads, s.friendReadsAtMs, options_.clock(), options_.friendListReadBurst, perSecond))
    return false;
  // A failed read keeps the old list but has still spent its share of the budget.
  if (auto friends = directory_.FriendNames(s.ticket)) {
    s.friends.clear();
    s.friends.insert(friends->begin(), friends->end());
  }
  return s.friends.contains(user);
}

void ChatCore::AddFriends(SessionId session, const std::vector<std::string>& users) {
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (!s) return;
  std::vector<std::string> refused;
  // Names are judged one by one: accepted ones stay watched even if others are refused. A name
  // already watched is skipped, so repeating it brings no second status.
  for (const std::string& user : users) {
    if (s->watching.contains(user)) continue;
    if (!IsFriend(*s, user) || s->watching.size() >= options_.maxWatchedUsers) {
      refused.push_back(user);
      continue;
    }
    s->watching.insert(user);
    watchers_[user].insert(s->id);
    // A friend who is there and shows a state is reported at once.
    if (auto it = byName_.find(user); it != byName_.end()) {
      const Session& f = sessions_.at(it->second);
      if (f.state != kPresenceOffline && s->sink) s->sink(StatusUpdate{f.name, f.state, f.stateMessage});
    }
  }
  if (!refused.empty()) {
    std::string names;
    for (const auto& r : refused) names += (names.empty() ? "" : ", ") + r;
    Refuse(*s, ChatErrorCode::NotFriend, "Not on your friend list: " + names);
  }
}

void ChatCore::RemoveFriends(SessionId session, const std::vector<std::string>& users) {
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (!s) return;
  // Both directions of the link are removed, and an emptied watcher set goes too, so watchers_
  // does not gather names that nobody watches.
  for (const std::string& user : users) {
    if (!s->watching.erase(user)) continue;
    if (auto it = watchers_.find(user); it != watchers_.end()) {
      it->second.erase(s->id);
      if (it->second.empty()) watchers_.erase(it);
    }
  }
}

void ChatCore::Publish(const Session& s) {
  auto it = watchers_.find(s.name);
  if (it == watchers_.end()) return;
  const StatusUpdate update{s.name, s.state, s.stateMessage};
  for (SessionId w : it->second) Tell(w, update);
}

void ChatCore::SetPresence(SessionId session, int state, const std::optional<std::string>& message) {
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (!s) return;
  if (state < 0 || state > kMaxPresenceState)
    return Refuse(*s, ChatErrorCode::BadState,
                  "A presence state is a whole number from 0 to " + std::to_string(kMaxPresenceState));
  // Passing no message clears the earlier one, while an empty string is refused by CheckText.
  if (message)
    if (auto bad = CheckText(*message, options_.maxTextBytes)) return Refuse(*s, bad->code, bad->message);
  s->state = state;
  s->stateMessage = message;
  Publish(*s);
}

bool ChatCore::Take(double& tokens, std::int64_t& atMs, std::int64_t now, double burst, double perSecond) {
  // Refills by the time passed, caps at `burst`, then takes one whole token. With 0.4 left, 500 ms
  // at 2 a second adds 1, giving 1.4: allowed, and 0.4 stays. A refusal keeps the fraction for the
  // next call.
  tokens = std::min(burst, tokens + static_cast<double>(std::max<std::int64_t>(0, now - atMs)) / 1000.0 * perSecond);
  atMs = now;
  if (tokens < 1) return false;
  tokens -= 1;
  return true;
}

bool ChatCore::TakeToken(Session& s) {
  return Take(s.tokens, s.tokensAtMs, options_.clock(), options_.messageBurst, options_.messagesPerSecond);
}

void ChatCore::SendPrivate(SessionId session, const std::string& recipient, const std::string& text) {
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (!s) return;
  if (auto bad = CheckText(text, options_.maxTextBytes)) return Refuse(*s, bad->code, bad->message);
  if (!IsFriend(*s, recipient))
    return Refuse(*s, ChatErrorCode::NotFriend, recipient + " is not on your friend list");
  const std::int64_t now = options_.clock();
  auto to = byName_.find(recipient);
  if (to == byName_.end()) {
    // Expiry goes first so that stale messages do not count against the recipient's limit.
    ExpireQueue(recipient, now);
    if (waiting_[recipient].size() >= options_.maxWaitingPerRecipient)
      return Refuse(*s, ChatErrorCode::MailboxFull, recipient + " has too many messages waiting");
  }
  // Taken after the other checks, so a message refused for its text, its recipient or a full
  // mailbox costs no token.
  if (!TakeToken(*s))
    return Refuse(*s, ChatErrorCode::RateLimited, "Too many messages: wait a moment before sending more");
  const PrivateMessage message{s->name, text, ConversationName(s->name, recipient)};
  if (to != byName_.end()) {
    Tell(to->second, message);
  } else {
    waiting_[recipient].push_back({s->name, text, now + options_.offlineMessageLifetimeMs});
    ++waitingTotal_;
  }
  if (s->sink) s->sink(message);  // back to the sender
}

void ChatCore::Subscribe(SessionId session, const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (!s) return;
  for (const std::string& c : channels)
    if (c.empty() || c.size() > options_.maxChannelNameBytes || CheckText(c, options_.maxChannelNameBytes))
      return Refuse(*s, ChatErrorCode::BadChannel, "A channel name is 1 to " +
                                                       std::to_string(options_.maxChannelNameBytes) +
                                                       " bytes of text");
  // Works on a copy, so a refusal leaves the held channels as they were. The limit counts distinct
  // names: with 15 held, one new and one already held make 16 and pass, two new make 17 and are
  // refused.
  std::set<std::string, std::less<>> after = s->channels;
  after.insert(channels.begin(), channels.end());
  if (after.size() > options_.maxChannels)
    return Refuse(*s, ChatErrorCode::BadChannel,
                  "At most " + std::to_string(options_.maxChannels) + " channels may be subscribed");
  s->channels = std::move(after);
  if (s->sink) s->sink(Subscribed{channels, std::vector<bool>(channels.size(), true)});
}

void ChatCore::Unsubscribe(SessionId session, const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (!s) return;
  // Names that were not subscribed change nothing here, yet the answer still lists them.
  for (const std::string& c : channels) s->channels.erase(c);
  if (s->sink) s->sink(Unsubscribed{channels});
}

void ChatCore::ExpireQueue(const std::string& recipient, std::int64_t now) {
  auto it = waiting_.find(recipient);
  if (it == waiting_.end()) return;
  auto& q = it->second;
  // Each entry is queued with the same lifetime and the clock never runs backwards, so the front
  // expires first and the loop can stop at the first live one. An entry whose time equals `now` is
  // already out.
  while (!q.empty() && q.front().expiresAtMs <= now) {
    q.pop_front();
    --waitingTotal_;
  }
  if (q.empty()) waiting_.erase(it);
}

void ChatCore::ExpireLocked(std::int64_t now) {
  std::vector<std::string> names;
  // Names are copied first because ExpireQueue may erase from waiting_, which would invalidate the
  // iterator walking it.
  for (const auto& [name, q] : waiting_) names.push_back(name);
  for (const auto& name : names) ExpireQueue(name, now);
}

void ChatCore::Expire() {
  std::lock_guard lock(mutex_);
  ExpireLocked(options_.clock());
}

std::size_t ChatCore::sessionCount() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

// Includes messages past their lifetime that have not been dropped yet.
std::size_t ChatCore::waitingCount() const {
  std::lock_guard lock(mutex_);
  return waitingTotal_;
}

}  // namespace brakmoor::chat
