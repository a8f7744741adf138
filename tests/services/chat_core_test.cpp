/*
 * Drives ChatCore through connecting, presence, private messages, friend lists and channels, and
 * checks CheckText on its own. A fake directory says whom a ticket belongs to, and a clock moved
 * by hand supplies the time, so lifetimes and rates are tested without waiting. Each session gets
 * a sink that turns events into text lines in an Inbox. The lines are there as soon as the core
 * call returns, and Take empties them, so an expectation covers what happened since the previous
 * Take.
 */
#include "services/chat/chat_core.h"

#include <gtest/gtest.h>

#include <map>

namespace brakmoor::chat {
namespace {

// Tickets "t-<name>" belong to <name>; friend lists are set per name.
class FakeDirectory : public Directory {
 public:
  // Keyed by the name in the ticket, not by the player id. Changing an entry after a session has
  // connected makes the core's copy of the list out of date.
  std::map<std::string, std::vector<std::string>> friends;
  // Names whose ticket is good but whose identity carries an empty display name.
  std::set<std::string> nameless;
  // Counts reads of the friend list, so a test can tell a fresh read from an answer out of the
  // core's own copy.
  int friendReads = 0;
  // "t-Bob" gives id "id-Bob" and name "Bob"; a ticket without the "t-" prefix, such as "forged",
  // belongs to nobody.
  std::optional<Identity> WhoIs(const std::string& ticket) override {
    if (ticket.rfind("t-", 0) != 0) return std::nullopt;
    const std::string name = ticket.substr(2);
    return Identity{"id-" + name, nameless.contains(name) ? "" : name};
  }
  std::optional<std::vector<std::string>> FriendNames(const std::string& ticket) override {
    ++friendReads;
    // For an unknown name operator[] adds an empty list, so the answer is "no friends" and never
    // nullopt.
    return friends[ticket.substr(2)];
  }
};

// What one session was told, as text lines.
struct Inbox {
  std::vector<std::string> lines;
  // The sink keeps a pointer to this inbox, so the inbox must stay where it is for as long as the
  // sink can be called.
  Sink sink() {
    return [this](const Event& e) {
      // The lambda is instantiated for each event type and if constexpr keeps the matching branch;
      // a type without a branch leaves no line.
      std::visit(
          [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Connected>) lines.push_back("connected");
            if constexpr (std::is_same_v<T, Disconnected>)
              lines.push_back(std::string("disconnected ") + ChatReasonName(v.reason));
            // The message is added only when there is one: "status Bob 4 busy" against "status Bob
            // 2".
            if constexpr (std::is_same_v<T, StatusUpdate>)
              lines.push_back("status " + v.user + " " + std::to_string(v.state) + (v.message ? " " + *v.message : ""));
            if constexpr (std::is_same_v<T, PrivateMessage>)
              lines.push_back("message " + v.sender + " " + v.text + " @" + v.channel);
            // Counts the channels in this one event, not those the session holds in total.
            if constexpr (std::is_same_v<T, Subscribed>) lines.push_back("subscribed " + std::to_string(v.channels.size()));
            if constexpr (std::is_same_v<T, Unsubscribed>) lines.push_back("unsubscribed");
            if constexpr (std::is_same_v<T, Refused>) lines.push_back(std::string("refused ") + ChatErrorName(v.error.code));
          },
          e);
    };
  }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class ChatCoreTest : public ::testing::Test {
 protected:
  ChatCoreTest() {
    // Friendship is one-sided on purpose: Ann lists Cid but Cid lists nobody, which lets the tests
    // show whose list decides.
    directory.friends = {{"Ann", {"Bob", "Cid"}}, {"Bob", {"Ann"}}, {"Cid", {}}};
  }
  ChatOptions Options() {
    ChatOptions o;
    // Reads the fixture's now on each call, so adding to now moves the core's time at once.
    o.clock = [this] { return now; };
    return o;
  }
  // The final Take drops "connected" and anything else delivered while connecting. Tests that need
  // those lines call Connect directly.
  SessionId Join(ChatCore& core, const std::string& name) {
    auto r = core.Connect("t-" + name, name, inbox[name].sink());
    EXPECT_FALSE(r.error) << name << ": " << r.error->message;
    inbox[name].Take();
    return r.session;
  }

  std::int64_t now = 1000;
  FakeDirectory directory;
  // A std::map leaves its elements in place as names are added, so the pointers held by earlier
  // sinks stay valid.
  std::map<std::string, Inbox> inbox;
};

TEST_F(ChatCoreTest, ConnectChecksTheTicketAndTheName) {
  directory.nameless.insert("Dee");
  ChatCore core(directory, Options());
  struct Case {
    std::string ticket, userId;
    // nullopt means the connection is expected to succeed.
    std::optional<ChatErrorCode> error;
  };
  const Case cases[] = {
      {"t-Ann", "Ann", std::nullopt},
      {"forged", "Ann", ChatErrorCode::BadTicket},
      {"t-Bob", "Ann", ChatErrorCode::WrongUser},  // Bob's ticket cannot chat as Ann
      {"t-Bob", "", ChatErrorCode::WrongUser},     // nor without the name it has
      {"t-Dee", "Dee", ChatErrorCode::WrongUser},  // Dee has no display name yet
      {"t-Dee", "", std::nullopt},
  };
  for (const Case& c : cases) {
    Inbox box;
    auto r = core.Connect(c.ticket, c.userId, box.sink());
    if (c.error) {
      ASSERT_TRUE(r.error) << c.ticket;
      EXPECT_EQ(r.error->code, *c.error) << c.ticket;
      // A refused connection hands out session 0 and reports its error in the return value alone;
      // the sink hears nothing.
      EXPECT_EQ(r.session, 0u);
      EXPECT_TRUE(box.lines.empty());
    } else {
      EXPECT_FALSE(r.error);
      EXPECT_EQ(box.lines, std::vector<std::string>{"connected"});
    }
  }
  // Two rows are accepted, Ann's and Dee's with an empty name. They are different players, so
  // neither replaces the other.
  EXPECT_EQ(core.sessionCount(), 2u);
}

TEST_F(ChatCoreTest, APlayerWithoutADisplayNameChatsUnderItsPlayerId) {
  directory.nameless.insert("Dee");
  // Set before Dee connects, since the core reads the list at that point.
  directory.friends["Dee"] = {"Ann"};
  ChatCore core(directory, Options());
  const SessionId ann = Join(core, "Ann");
  auto dee = core.Connect("t-Dee", "", inbox["Dee"].sink());
  ASSERT_FALSE(dee.error);
  core.SendPrivate(dee.session, "Ann", "hi");
  // The name is "#" followed by the player id "id-Dee", and it takes the place of a display name
  // in the channel too.
  EXPECT_EQ(inbox["Ann"].Take(), std::vector<std::string>{"message #id-Dee hi @#id-Dee:Ann"});
  // Connecting again under that name is the same player: the first session is replaced.
  auto again = core.Connect("t-Dee", "#id-Dee", inbox["Dee2"].sink());
  ASSERT_FALSE(again.error);
  // Dee's inbox was not emptied after connecting, so it holds the whole life of the first session,
  // including the echo of its own message.
  EXPECT_EQ(inbox["Dee"].Take(), (std::vector<std::string>{"connected", "message #id-Dee hi @#id-Dee:Ann",
                                                           "disconnected Replaced"}));
  core.Disconnect(ann);
}

TEST_F(ChatCoreTest, PresenceReachesFriendsWatchingAndGoesOfflineOnDisconnect) {
  ChatCore core(directory, Options());
  const SessionId ann = Join(core, "Ann");
  core.AddFriends(ann, {"Bob", "Cid"});
  EXPECT_TRUE(inbox["Ann"].Take().empty());  // nobody there yet: nothing reported

  const SessionId bob = Join(core, "Bob");
  core.SetPresence(bob, kPresenceOnline, std::nullopt);
  core.SetPresence(bob, 4, std::string("busy"));
  core.Disconnect(bob);
  // Bob's connecting alone reports nothing; the first line comes from his first SetPresence.
  // Disconnecting is reported as state 0.
  EXPECT_EQ(inbox["Ann"].Take(), (std::vector<std::string>{"status Bob 2", "status Bob 4 busy", "status Bob 0"}));

  // Watching a friend already online reports its state at once.
  const SessionId bob2 = Join(core, "Bob");
  core.SetPresence(bob2, kPresenceOnline, std::nullopt);
  const SessionId cid = Join(core, "Cid");
  core.AddFriends(cid, {"Ann"});  // Cid holds nobody as a friend
  // Ann has Cid on her list, but watching is decided by the list of the one who asks.
  EXPECT_EQ(inbox["Cid"].Take(), std::vector<std::string>{"refused NotFriend"});
  core.AddFriends(ann, {"Bob"});  // already watched: nothing new
  core.Disconnect(ann);
  // Join empties Ann's inbox, so the single line expected below comes from AddFriends on the new
  // session.
  const SessionId ann2 = Join(core, "Ann");
  core.AddFriends(ann2, {"Bob"});
  EXPECT_EQ(inbox["Ann"].Take(), std::vector<std::string>{"status Bob 2"});

  // One past the largest permitted state, so this probes the limit itself.
  core.SetPresence(bob2, kMaxPresenceState + 1, std::nullopt);
  core.SetPresence(bob2, 2, std::string("bad\x01"));
  EXPECT_EQ(inbox["Bob"].Take(), (std::vector<std::string>{"refused BadState", "refused ControlCharacter"}));
  EXPECT_TRUE(inbox["Ann"].Take().empty());  // refused changes reach nobody
}

TEST_F(ChatCoreTest, PrivateMessagesGoToTheFriendAndBackToTheSender) {
  ChatCore core(directory, Options());
  const SessionId ann = Join(core, "Ann");
  const SessionId bob = Join(core, "Bob");
  core.SendPrivate(ann, "Bob", "hello\nthere");
  // Sender and receiver get the same line, with the same channel name, and the line break in the
  // text is kept.
  EXPECT_EQ(inbox["Bob"].Take(), std::vector<std::string>{"message Ann hello\nthere @Ann:Bob"});
  EXPECT_EQ(inbox["Ann"].Take(), std::vector<std::string>{"message Ann hello\nthere @Ann:Bob"});

  const SessionId cid = Join(core, "Cid");
  core.SendPrivate(cid, "Ann", "hi");  // Ann is not on Cid's list
  core.SendPrivate(bob, "Nobody", "hi");
  // Nobody is their own friend unless listed, so a message to oneself is refused like one to a
  // stranger.
  core.SendPrivate(ann, "Ann", "me");
  EXPECT_EQ(inbox["Cid"].Take(), std::vector<std::string>{"refused NotFriend"});
  EXPECT_EQ(inbox["Bob"].Take(), std::vector<std::string>{"refused NotFriend"});
  EXPECT_EQ(inbox["Ann"].Take(), std::vector<std::string>{"refused NotFriend"});
}

TEST_F(ChatCoreTest, MessagesToAnOfflineFriendWaitForItsConnectionWithinTheirLifetime) {
  ChatOptions o = Options();
  o.offlineMessageLifetimeMs = 60'000;
  o.maxWaitingPerRecipient = 3;
  ChatCore core(directory, o);
  const SessionId ann = Join(core, "Ann");
  // Sent at 1000, so with a lifetime of 60,000 it has run out by 71,000, when Expire is called.
  // The next two were sent at 51,000 and are then only 20,000 old.
  core.SendPrivate(ann, "Cid", "old");
  now += 50'000;
  core.SendPrivate(ann, "Cid", "one");
  core.SendPrivate(ann, "Cid", "two");
  core.SendPrivate(ann, "Cid", "three");  // the fourth waiting one
  // The sender gets its echo even though Cid is offline. The mailbox holds three, so "three" is
  // refused while "old" still takes a place.
  EXPECT_EQ(inbox["Ann"].Take(), (std::vector<std::string>{"message Ann old @Ann:Cid", "message Ann one @Ann:Cid",
                                                           "message Ann two @Ann:Cid", "refused MailboxFull"}));
  now += 20'000;  // "old" is past its lifetime
  core.Expire();
  EXPECT_EQ(core.waitingCount(), 2u);
  // Connects directly because Join would throw away the waiting messages this test is about.
  auto r = core.Connect("t-Cid", "Cid", inbox["Cid"].sink());
  ASSERT_FALSE(r.error);
  EXPECT_EQ(inbox["Cid"].Take(),
            (std::vector<std::string>{"connected", "message Ann one @Ann:Cid", "message Ann two @Ann:Cid"}));
  // Delivery empties the mailbox, so the messages are not handed out again at the next connection.
  EXPECT_EQ(core.waitingCount(), 0u);
}

TEST_F(ChatCoreTest, AFloodIsCutAtTheRateLimitAndTheSenderIsTold) {
  ChatOptions o = Options();
  o.messageBurst = 5;
  o.messagesPerSecond = 2;
  ChatCore core(directory, o);
  const SessionId ann = Join(core, "Ann");
  Join(core, "Bob");
  // Eight messages in the same instant against a burst of five: five pass and three are refused.
  for (int i = 0; i < 8; ++i) core.SendPrivate(ann, "Bob", "m" + std::to_string(i));
  EXPECT_EQ(inbox["Bob"].Take().size(), 5u);
  auto told = inbox["Ann"].Take();
  // Ann's inbox also holds the echoes of the five that passed, so the refusals are counted, not
  // compared as a list.
  EXPECT_EQ(std::count(told.begin(), told.end(), "refused RateLimited"), 3);
  now += 1000;  // two more a second
  // One second at two per second allows two more, and the third is refused.
  for (int i = 0; i < 3; ++i) core.SendPrivate(ann, "Bob", "later");
  EXPECT_EQ(inbox["Bob"].Take().size(), 2u);
  // A refused message of another kind uses up nothing.
  now += 10'000;
  // Ten seconds have refilled the allowance of five. If the empty texts used it up, none of the
  // five "ok" messages after them would arrive.
  for (int i = 0; i < 5; ++i) core.SendPrivate(ann, "Bob", "");
  for (int i = 0; i < 5; ++i) core.SendPrivate(ann, "Bob", "ok");
  EXPECT_EQ(inbox["Bob"].Take().size(), 5u);
}

TEST_F(ChatCoreTest, AFriendAddedLaterIsFoundByReadingTheListAgainWithinABudget) {
  ChatOptions o = Options();
  o.friendListReadBurst = 2;
  o.friendListRefreshMs = 2000;
  ChatCore core(directory, o);
  const SessionId cid = Join(core, "Cid");
  Join(core, "Ann");
  directory.friends["Cid"] = {"Ann"};
  // Taken after both have connected, so the reads made while connecting don't count against the
  // budget.
  const int reads = directory.friendReads;
  core.SendPrivate(cid, "Ann", "hi");  // not on the list read at connecting: read again
  EXPECT_EQ(inbox["Ann"].Take(), std::vector<std::string>{"message Cid hi @Ann:Cid"});
  for (int i = 0; i < 5; ++i) core.SendPrivate(cid, "Nobody", "hi");  // a flood of strangers
  // The message to Ann used one read and the first to Nobody the second. The other four are
  // answered from the list already held.
  EXPECT_EQ(directory.friendReads, reads + 2);
  now += 2000;
  core.SendPrivate(cid, "Nobody", "hi");
  // friendListRefreshMs has passed once, which gives back one read.
  EXPECT_EQ(directory.friendReads, reads + 3);
  EXPECT_EQ(inbox["Cid"].Take().size(), 1u + 6u);  // the echo, then six refusals
}

TEST_F(ChatCoreTest, ASecondConnectionOfTheSameUserReplacesTheFirst) {
  ChatCore core(directory, Options());
  const SessionId ann = Join(core, "Ann");
  const SessionId bob = Join(core, "Bob");
  core.AddFriends(bob, {"Ann"});
  core.SetPresence(ann, kPresenceOnline, std::nullopt);
  // Drops the report of Ann going online, so the next Take shows just what the replacement causes.
  inbox["Bob"].Take();
  Inbox second;
  auto r = core.Connect("t-Ann", "Ann", second.sink());
  ASSERT_FALSE(r.error);
  EXPECT_EQ(inbox["Ann"].Take(), std::vector<std::string>{"disconnected Replaced"});
  // The new session has set no presence of its own, so Bob sees Ann go offline although she is
  // connected again.
  EXPECT_EQ(inbox["Bob"].Take(), std::vector<std::string>{"status Ann 0"});
  core.SendPrivate(bob, "Ann", "which?");
  core.SendPrivate(ann, "Bob", "old session");  // ended: ignored
  // Bob wrote to the name "Ann" and the message reached the new session; the old id no longer
  // sends or receives.
  EXPECT_EQ(second.Take(), (std::vector<std::string>{"connected", "message Bob which? @Ann:Bob"}));
  EXPECT_TRUE(inbox["Ann"].Take().empty());
  EXPECT_EQ(core.sessionCount(), 2u);
}

// With two channels held, a third is refused. Giving up channelB makes room, so the same request
// then works, and "subscribed 1" counts that request and not the two channels held.
TEST_F(ChatCoreTest, ChannelsAreSubscribedWithinTheirLimits) {
  ChatOptions o = Options();
  o.maxChannels = 2;
  ChatCore core(directory, o);
  const SessionId ann = Join(core, "Ann");
  core.Subscribe(ann, {"channelA", "channelB"});
  core.Subscribe(ann, {"channelC"});
  core.Subscribe(ann, {""});
  core.Unsubscribe(ann, {"channelB"});
  core.Subscribe(ann, {"channelC"});
  EXPECT_EQ(inbox["Ann"].Take(), (std::vector<std::string>{"subscribed 2", "refused BadChannel", "refused BadChannel",
                                                           "unsubscribed", "subscribed 1"}));
}

TEST(ChatText, CheckTextRefusesWhatIsNotPlainText) {
  struct Case {
    std::string text;
    std::optional<ChatErrorCode> error;
  };
  // Two literals need care when edited. A hex escape takes in every hex digit after it, so the "e"
  // following \x9F must stay in a literal of its own. The text with a NUL inside needs its
  // explicit length of 5, or it would end at the NUL.
  const Case cases[] = {
      {"Alpha:10:RoomInvitation", std::nullopt},
      {"two\nlines\r\n", std::nullopt},
      {"gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", std::nullopt},  // ü ß € and an emoji
      {std::string(500, 'x'), std::nullopt},
      {"", ChatErrorCode::EmptyText},
      {std::string(501, 'x'), ChatErrorCode::TextTooLong},
      {"tab\there", ChatErrorCode::ControlCharacter},
      {std::string("nul\0x", 5), ChatErrorCode::ControlCharacter},
      {"esc\x1B[2J", ChatErrorCode::ControlCharacter},
      {"del\x7F", ChatErrorCode::ControlCharacter},
      {"c1 \xC2\x85", ChatErrorCode::ControlCharacter},  // U+0085, a control character of Latin-1
      {"\xFF", ChatErrorCode::InvalidText},
      {"cut \xE2\x82", ChatErrorCode::InvalidText},
      {"overlong \xC0\xAF", ChatErrorCode::InvalidText},
      {"overlong \xE0\x80\xAF", ChatErrorCode::InvalidText},
      {"surrogate \xED\xA0\x80", ChatErrorCode::InvalidText},
      {"past U+10FFFF \xF4\x90\x80\x80", ChatErrorCode::InvalidText},
  };
  for (const Case& c : cases) {
    // The limit of 500 is met exactly by one row and exceeded by one character in another.
    auto error = CheckText(c.text, 500);
    if (c.error) {
      // Fatal, because the error is dereferenced on the next line.
      ASSERT_TRUE(error) << c.text;
      EXPECT_EQ(error->code, *c.error) << c.text;
      EXPECT_FALSE(error->message.empty());
    } else {
      EXPECT_FALSE(error) << c.text << ": " << error->message;
    }
  }
}

}  // namespace
}  // namespace brakmoor::chat
