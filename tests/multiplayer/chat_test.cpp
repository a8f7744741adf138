// Chat in the menu, with two phones in one process on one embedded backend and its chat
// service (and on brakmoor-server): friends' presence, private messages, room invitations.

#include <algorithm>
#include <chrono>
#include <thread>

#include "multiplayer/chat_controller.h"
#include "support/menu_phones.h"
#include "support/test_server.h"

namespace brakmoor::test {
namespace {

// Drives the menu's chat on two phones in one process, by taps and typed text where it can and
// through ChatController where it needs a shortcut, then polls both phones frame by frame until
// the effect shows. Friends() sets up the pair that most scenarios start from, and the partner
// chosen in FriendName decides where a typed message goes. The derived fixture swaps only the way
// phones are made, so the same helpers also run against a server process. The last test checks the
// invitation text format by itself, with no phone.
class MenuChat : public MenuPhones {
 protected:
  // The services shared by the phones must exist before the first phone is added, so they are set
  // up here rather than in a test body.
  MenuChat() { sharedServices.emplace(); }

  static ChatController& Chat(Phone& p) { return *p.world().FindFirstInWorld<ChatController>(); }
  static bool Online(Phone& p, const std::string& name) {
    auto it = Chat(p).friendsStatus.find(name);
    // A name with no status yet counts as offline, the same as a friend reported offline.
    return it != Chat(p).friendsStatus.end() && it->second;
  }
  // The texts of the message screen, in the order shown.
  static std::vector<std::string> Screen(Phone& p) {
    std::vector<std::string> out;
    for (auto& [key, row] : Chat(p).messageRows)
      if (row) out.push_back(row->FindComponentBelow<Label>(true)->text);
    return out;
  }
  void AddFriend(Phone& p, const std::string& name) {
    p.Tap("FriendTab");
    Frames(2);
    p.Type("FriendSearchIF", name);
    p.Tap("AddFriendButton");
    // A failed ASSERT leaves only this helper, so Friends() would carry on and report its own
    // failure too.
    ASSERT_TRUE(Until([&] { return p.Logged("Friend added successfully!"); }));
    p.Tap("FriendPanel/CloseButton");
    Frames(1);
  }
  // Makes a phone whose player has this display name.
  std::function<Phone&(const std::string&)> makePhone = [this](const std::string& name) -> Phone& {
    // ServerMenuChat replaces this function in its constructor; Friends() calls it later and so
    // gets whichever kind of phone the fixture makes.
    return AddPhone(name);
  };
  // Two phones that hold each other as friends and see each other online.
  std::pair<Phone*, Phone*> Friends() {
    // Both players exist before either searches for the other by name.
    Phone& a = makePhone("Alpha");
    Phone& b = makePhone("Bravo");
    AddFriend(a, "Bravo");
    AddFriend(b, "Alpha");
    EXPECT_TRUE(Until([&] { return Online(a, "Bravo") && Online(b, "Alpha"); }));

    return {&a, &b};
  }
  void Say(Phone& p, const std::string& to, const std::string& text) {
    // Sets the partner directly instead of tapping its row. Delivery is not awaited here, so
    // callers poll Screen().
    Chat(p).FriendName = to;
    p.Type("MessageIF", text);
    p.Tap("SendButton");
    Frames(1);
  }
};

TEST_F(MenuChat, FriendsSeeEachOtherOnlineTalkAndSeeTheOtherLeave) {
  auto [a, b] = Friends();
  a->Tap("MessageTab");
  Frames(2);
  ASSERT_TRUE(Until([&] { return Chat(*a).chatRows.contains("Bravo"); }));
  SceneObject& row = *Chat(*a).chatRows.at("Bravo");
  EXPECT_TRUE(row.transform().Find("onlineStatus")->sceneObject().activeFlag());
  a->Tap(row);  // chooses the chat partner
  Frames(1);
  EXPECT_EQ(Chat(*a).FriendName, "Bravo");
  a->Type("MessageIF", "hello there");
  a->Tap("SendButton");
  // The sender's screen fills from its own returned copy, so both phones are awaited.
  ASSERT_TRUE(Until([&] { return Screen(*b).size() == 1 && Screen(*a).size() == 1; }));
  EXPECT_EQ(Screen(*b), std::vector<std::string>{"[Alpha] hello there"});
  EXPECT_EQ(Screen(*a), std::vector<std::string>{"[Alpha] hello there"});  // back to the sender
  EXPECT_EQ(a->Object("MessageIF").FindComponent<InputField>()->text(), "");

  // Texts with ":" that are not invitations are ordinary messages, shown whole.
  for (const char* text : {"Alpha:10", "Al:pha:10:RoomInvitation", "Alpha:10:Invitation"}) Say(*a, "Bravo", text);
  // One greeting and three texts make 4. The texts fail as invitations for different reasons: two
  // parts, four parts, and three parts with the wrong last word.
  ASSERT_TRUE(Until([&] { return Screen(*b).size() == 4; }));
  EXPECT_EQ(Screen(*b)[1], "[Alpha] Alpha:10");
  EXPECT_EQ(Screen(*b)[2], "[Alpha] Al:pha:10:RoomInvitation");
  EXPECT_EQ(Screen(*b)[3], "[Alpha] Alpha:10:Invitation");
  EXPECT_TRUE(b->Rooms().invitationEntries.empty());
  EXPECT_FALSE(b->Active("RoomInvitation"));

  b->Tap("MessageTab");
  Frames(2);
  b->Tap("ClearMessagesButton");
  Frames(1);
  EXPECT_TRUE(Screen(*b).empty());

  // No partner chosen: the notice for 5 seconds, nothing sent.
  Chat(*b).FriendName.clear();
  b->Type("MessageIF", "to nobody");
  b->Tap("SendButton");
  // These 2 frames and the 300 below pass the 5 seconds of the notice, at 60 frames a second.
  Frames(2);
  EXPECT_EQ(b->Text("ChatFriendNotSelected"), "PLease Select Friend Before Sending a Message");
  Frames(300);
  EXPECT_EQ(b->Text("ChatFriendNotSelected"), "");
  // Still the greeting and the three texts: clearing Bravo's screen left Alpha's alone, and the
  // message to nobody did not arrive.
  EXPECT_EQ(Screen(*a).size(), 4u);

  // Bravo was added last, so this removes its phone; b must not be used afterwards.
  phones.pop_back();  // Bravo leaves
  ASSERT_TRUE(Until([&] { return !Online(*a, "Bravo"); }));
  // This is the row object found before Bravo left, so the list has to update it in place rather
  // than rebuild it.
  EXPECT_FALSE(row.transform().Find("onlineStatus")->sceneObject().activeFlag());
}

TEST_F(MenuChat, AnInvitationShowsThePopupAndItsJoinPutsTheFriendInTheRoom) {
  auto [a, b] = Friends();
  CreateCustomRoom(*a, "Alpha", 1);  // a member limit of 10
  a->Tap("InviteFriendButton");
  Frames(2);
  ASSERT_TRUE(Until([&] { return Chat(*a).inviteRows.contains("Bravo"); }));
  EXPECT_TRUE(a->Active("friendListPanel"));
  SceneObject& invite = Chat(*a).inviteRows.at("Bravo")->transform().Find("Invite")->sceneObject();
  EXPECT_TRUE(invite.activeFlag());  // Bravo is online
  a->Tap(invite);
  ASSERT_TRUE(Until([&] { return b->Active("RoomInvitation"); }));
  EXPECT_EQ(b->Text("InvitedPlayerText"), "Room Invitation By Alpha");
  ASSERT_EQ(b->Rooms().invitationEntries.size(), 1u);
  EXPECT_TRUE(Screen(*b).empty());
  // Gives the sender's own copy time to arrive, so that the two checks below do not pass merely by
  // being early.
  Frames(2);
  EXPECT_FALSE(a->Active("RoomInvitation"));  // the sender's own copy is no invitation
  EXPECT_TRUE(a->Rooms().invitationEntries.empty());

  // A second invitation from the same sender replaces its row.
  SceneObject* first = b->Rooms().invitationEntries.at("Alpha").get();
  Chat(*a).SendRoomInvitation("Bravo");
  // The key and the number of entries stay the same, so a changed object is the only sign that the
  // second invitation has arrived.
  ASSERT_TRUE(Until([&] { return b->Rooms().invitationEntries.at("Alpha").get() != first; }));
  EXPECT_EQ(b->Rooms().invitationEntries.size(), 1u);
  // Two invitations have come, and Join holds two click actions although the list holds one row.
  // The count is 0 again once the popup is hidden.
  EXPECT_EQ(b->Object("RoomInvitation/Join").FindComponent<Button>()->clickActions.size(), 2u);

  // The list of invitations received, in the friend panel: declining removes the row.
  b->Tap("FriendTab");
  Frames(2);
  b->Tap("RoomInvitationButton");
  Frames(2);
  SceneObject& listed = *b->Rooms().invitationEntries.at("Alpha");
  EXPECT_EQ(listed.FindComponent<RoomInvitationInitializer>()->DisplayName->text, "Alpha");
  b->Tap(listed.transform().Find("CancelRequest")->sceneObject());
  Frames(2);
  EXPECT_TRUE(b->Rooms().invitationEntries.empty());

  // The list is already empty, so Join has to work without the declined row. The tap must come
  // while the popup is still up.
  b->Tap("RoomInvitation/Join");
  ASSERT_TRUE(Until([&] { return b->client().InRoom(); }));
  EXPECT_EQ(b->client().ThisRoom()->name, "Alpha");
  // 5 seconds are 300 frames, so the limit of 400 leaves 100 to spare.
  ASSERT_TRUE(Until([&] { return !b->Active("RoomInvitation"); }, 400));  // hidden 5 s after it came
  EXPECT_EQ(b->Text("InvitedPlayerText"), "");
  EXPECT_EQ(b->Object("RoomInvitation/Join").FindComponent<Button>()->clickActions.size(), 0u);

}

// What the service refuses reaches the player, and a refused message stays in the field as
// typed; a message the service takes empties it.
TEST_F(MenuChat, ARefusedMessageOrInvitationIsShownAndTheTypedTextKept) {
  auto [a, b] = Friends();
  a->Tap("MessageTab");
  Frames(2);
  auto field = [&] { return a->Object("MessageIF").FindComponent<InputField>()->text(); };
  auto notice = [&] { return a->Text("ChatFriendNotSelected"); };

  Say(*a, "Bravo", std::string(501, 'x'));
  ASSERT_TRUE(Until([&] { return !notice().empty(); }));
  EXPECT_EQ(notice(), "The message is longer than 500 bytes");
  EXPECT_EQ(field(), std::string(501, 'x'));
  EXPECT_TRUE(Screen(*b).empty());

  // Ten at once are taken, the next one is refused (the rate allows more later).
  for (int i = 0; i < 11; ++i) Say(*a, "Bravo", "message " + std::to_string(i));
  ASSERT_TRUE(Until([&] { return Screen(*b).size() == 10 && notice().starts_with("Too many"); }));
  EXPECT_EQ(notice(), "Too many messages: wait a moment before sending more");
  EXPECT_EQ(field(), "message 10");
  Frames(300);
  EXPECT_EQ(notice(), "") << "the notice goes after 5 s";

  // Offline: nothing reaches the service, the text stays.
  Chat(*a).chatClient->Disconnect();
  Say(*a, "Bravo", "anyone there?");
  ASSERT_TRUE(Until([&] { return !notice().empty(); }));
  EXPECT_EQ(notice(), "Not connected to the chat service");
  EXPECT_EQ(field(), "anyone there?");

  // An invitation the service refuses is named in the invite panel.
  CreateCustomRoom(*b, "Bravo Room", 1);
  Chat(*b).SendRoomInvitation("Charlie");
  ASSERT_TRUE(Until([&] { return !b->Text("InviteNotice").empty(); }));
  EXPECT_EQ(b->Text("InviteNotice"), "Invitation to Charlie not sent: Charlie is not on your friend list");
}

TEST_F(MenuChat, AGuestChatsWithoutANameAndUnderItsNameOnceChosen) {
  Phone& alpha = makePhone("Alpha");
  Phone& p = AddPhone();  // a fresh guest without a display name
  const auto connected = [&] { return Chat(p).chatClient && Chat(p).chatClient->State() == ChatClientState::Connected; };
  const auto refused = [&] {
    const auto& lines = p.t->log().lines();
    return std::any_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.text.starts_with("Chat refused"); });
  };
  ASSERT_TRUE(Until(connected));
  EXPECT_FALSE(refused());
  p.Type("DisplayNameIF", "Charlie");
  p.Tap("DisplayNameSubmit");
  AddFriend(alpha, "Charlie");
  EXPECT_TRUE(Until([&] { return Online(alpha, "Charlie"); }));  // the guest connected again, named
  EXPECT_FALSE(refused());
}

// The same phones on brakmoor-server: backend over HTTP, rooms and chat over UDP.
class ServerMenuChat : public MenuChat {
 protected:
  TestServer server;

  ServerMenuChat() {
    frameWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    makePhone = [this](const std::string& name) -> Phone& {
      return AddPhone("", [this, name](TestDevice& t, std::string* error) {
        backend::Backend& core = server.core();
        auto login = core.SignInByCustomIdentifier(t.device->app().deviceUniqueIdentifier(), true);
        EXPECT_TRUE(login.ok() && core.UpdateDisplayName(login.value().sessionTicket, name).ok()) << name;
        EmbeddedServicesOptions o;
        o.dataDir = t.dir.path();
        o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
        o.server = server.ClientOptions();
        return WireEmbeddedServices(*t.device, o, error);
      });
    };
  }
};

TEST_F(ServerMenuChat, FriendsTalkAndSeeTheOtherLeaveThroughTheServer) {
  ASSERT_TRUE(server.opened);
  auto [a, b] = Friends();
  // Makes sure the messages below really travel over the network chat and not the embedded one.
  ASSERT_TRUE(a->services->networkChat);
  a->Tap("MessageTab");
  Frames(2);
  Say(*a, "Bravo", "hello there");
  ASSERT_TRUE(Until([&] { return Screen(*b).size() == 1 && Screen(*a).size() == 1; }));
  EXPECT_EQ(Screen(*b), std::vector<std::string>{"[Alpha] hello there"});
  EXPECT_EQ(Screen(*a), std::vector<std::string>{"[Alpha] hello there"});

  phones.pop_back();  // Bravo's phone goes
  EXPECT_TRUE(Until([&] { return !Online(*a, "Bravo"); }, 1000));
}

TEST_F(ServerMenuChat, AnInvitationsJoinPutsTheFriendInTheRoomOnTheServer) {
  ASSERT_TRUE(server.opened);
  auto [a, b] = Friends();
  CreateCustomRoom(*a, "Alpha", 1);
  Chat(*a).SendRoomInvitation("Bravo");
  ASSERT_TRUE(Until([&] { return b->Active("RoomInvitation"); }));
  EXPECT_EQ(b->Text("InvitedPlayerText"), "Room Invitation By Alpha");
  b->Tap("RoomInvitation/Join");
  ASSERT_TRUE(Until([&] { return b->client().InRoom(); }, 1000));
  EXPECT_EQ(b->client().ThisRoom()->name, "Alpha");
}

TEST(RoomInvitationText, ExactlyThreePartsEndingInTheWordMakeAnInvitation) {
  struct Case {
    const char* text;
    const char* room;  // null: an ordinary message
  };
  // An empty room name still counts as an invitation, the last word is case-sensitive, and a
  // trailing ":" adds a fourth, empty part.
  const Case cases[] = {
      {"Alpha:10:RoomInvitation", "Alpha"},
      {":10:RoomInvitation", ""},
      {"Alpha:10", nullptr},
      {"Alpha", nullptr},
      {"Al:pha:10:RoomInvitation", nullptr},
      {"Alpha:10:roominvitation", nullptr},
      {"Alpha:10:RoomInvitation:", nullptr},
  };
  for (const Case& c : cases) {
    auto parsed = ParseRoomInvitation(c.text);
    EXPECT_EQ(parsed.has_value(), c.room != nullptr) << c.text;
    // EXPECT_EQ does not stop the test, so both sides are checked before the names are compared;
    // an ordinary message has neither.
    if (parsed && c.room) {
      EXPECT_EQ(parsed->roomName, c.room) << c.text;
    }
  }
}

}  // namespace
}  // namespace brakmoor::test
