// The chat core with 10,000 connected users of 10 friends each, in the process (no transport):
// the cost of one presence change reaching a user's watchers, of one private message from
// check to both deliveries, and the memory each connected user takes.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "services/chat/chat_core.h"

namespace brakmoor::chat {
namespace {

constexpr int kUsers = 10'000;
constexpr int kFriends = 10;

std::string Name(int i) { return "user" + std::to_string(i); }

// Tickets are "t" followed by the user's number; user i holds i+1 ... i+10 as friends.
class RingDirectory : public Directory {
 public:
  std::optional<Identity> WhoIs(const std::string& ticket) override {
    return Identity{ticket, Name(std::stoi(ticket.substr(1)))};
  }
  std::optional<std::vector<std::string>> FriendNames(const std::string& ticket) override {
    const int i = std::stoi(ticket.substr(1));
    std::vector<std::string> names;
    for (int k = 1; k <= kFriends; ++k) names.push_back(Name((i + k) % kUsers));
    return names;
  }
};

struct Crowd {
  RingDirectory directory;
  std::unique_ptr<ChatCore> core;
  std::vector<SessionId> sessions;
  std::size_t delivered = 0;
  double bytesPerUser = 0;

  Crowd() {
    ChatOptions o;
    o.messageBurst = 1e12;  // the rate limit is not what is measured
    o.messagesPerSecond = 1e12;
    const std::size_t before = mallinfo2().uordblks;
    core = std::make_unique<ChatCore>(directory, o);
    for (int i = 0; i < kUsers; ++i)
      sessions.push_back(core->Connect("t" + std::to_string(i), Name(i), [this](const Event&) { ++delivered; }).session);
    for (int i = 0; i < kUsers; ++i) {
      std::vector<std::string> friends = *directory.FriendNames("t" + std::to_string(i));
      core->AddFriends(sessions[static_cast<std::size_t>(i)], friends);
      core->SetPresence(sessions[static_cast<std::size_t>(i)], kPresenceOnline, std::nullopt);
    }
    bytesPerUser = static_cast<double>(mallinfo2().uordblks - before) / kUsers;
  }
};

Crowd& TheCrowd() {
  static Crowd crowd;
  return crowd;
}

void BM_ChatPresenceFanOut(benchmark::State& state) {
  Crowd& c = TheCrowd();
  std::size_t i = 0;
  int presence = 3;
  for (auto _ : state) {
    c.core->SetPresence(c.sessions[i++ % kUsers], presence, std::nullopt);
    presence = presence == 3 ? 2 : 3;
  }
  state.counters["watchers"] = kFriends;
  state.counters["bytes_per_user"] = c.bytesPerUser;
}
BENCHMARK(BM_ChatPresenceFanOut);

void BM_ChatPrivateMessage(benchmark::State& state) {
  Crowd& c = TheCrowd();
  std::size_t i = 0;
  const std::string text = "hello there, are you up for a match?";
  for (auto _ : state) {
    const std::size_t from = i++ % kUsers;
    c.core->SendPrivate(c.sessions[from], Name(static_cast<int>((from + 1) % kUsers)), text);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ChatPrivateMessage);

}  // namespace
}  // namespace brakmoor::chat
