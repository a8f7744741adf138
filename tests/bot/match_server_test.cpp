// Bots on six phones, each its own brakmoor process, play a default-room match through
// brakmoor-server on loopback: every one reaches the results scene with the same room in its
// report and exactly one of them wins; once more with 5 % of the room datagrams lost both
// ways; and once with the room's host killed (SIGKILL) in the middle of the match, whose room
// goes on under a new host while the others finish. Each process keeps the wall clock's pace,
// so a test lasts about as long as a match does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/lossy_udp_relay.h"
#include "support/test_device.h"

namespace brakmoor::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The port a start line names after `what` ("rooms UDP on 127.0.0.1:"); 0 until it does.
std::uint16_t PortAfter(const std::string& text, const std::string& what) {
  const auto at = text.find(what);
  return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(text.c_str() + at + what.size()));
}

pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

class MatchOverServer : public ::testing::Test {
 protected:
  struct Phone {
    pid_t pid = -1;
    std::filesystem::path data, report, out, log;
    int status = -1;  // exit status once it ended
  };

  TempDir dir;
  pid_t server = -1;
  std::uint16_t httpPort = 0, roomsPort = 0;
  std::vector<Phone> phones;

  void SetUp() override {
    const auto log = dir.path() / "server.log";
    server = Start({BRAKMOOR_SERVER_EXE, "--listen", "127.0.0.1:0", "--rooms-listen", "127.0.0.1:0", "--chat-listen",
                    "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0", "--data",
                    (dir.path() / "server").string(), "--log", log.string(), "--address-rate", "0", "--session-rate",
                    "0", "--accounts-per-hour", "0", "--workers", "2"},
                   dir.path() / "server.out");
    for (int i = 0; i < 500 && (httpPort == 0 || roomsPort == 0); ++i) {
      const std::string text = Slurp(log);
      httpPort = PortAfter(text, "backend HTTP on 127.0.0.1:");
      roomsPort = PortAfter(text, "rooms UDP on 127.0.0.1:");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(httpPort && roomsPort) << Slurp(log) << Slurp(dir.path() / "server.out");
  }
  void TearDown() override {
    for (Phone& p : phones)
      if (p.status < 0 && p.pid > 0) ::kill(p.pid, SIGKILL), ::waitpid(p.pid, nullptr, 0);
    if (server > 0) ::kill(server, SIGTERM), ::waitpid(server, nullptr, 0);
    if (HasFailure()) KeepLogs();
  }
  // A failed match leaves its logs, outputs and reports in a folder of their own to be read.
  void KeepLogs() {
    std::string kept = (std::filesystem::temp_directory_path() / "brakmoor-failed-match-XXXXXX").string();
    if (!::mkdtemp(kept.data())) return;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), std::filesystem::path(kept) / entry.path().filename());
    std::cerr << "the failed match's logs are kept in " << kept << "\n";
  }

  // Six phones on the server, the rooms through `rooms` (the server's port, or a relay's),
  // started half a second apart as players come.
  void StartPhones(std::uint16_t rooms, int count = 6) {
    for (int k = 1; k <= count; ++k) {
      Phone p;
      p.data = dir.path() / ("phone-" + std::to_string(k));
      p.report = dir.path() / ("phone-" + std::to_string(k) + ".json");
      p.out = dir.path() / ("phone-" + std::to_string(k) + ".out");
      p.log = dir.path() / ("phone-" + std::to_string(k) + ".log");
      p.pid = Start({BRAKMOOR_EXE, "--headless", "--data", p.data.string(), "--log", p.log.string(), "--seed",
                     std::to_string(k), "--bot", "--bot-mode", "multiplayer", "--report", p.report.string(), "--server",
                     "127.0.0.1:" + std::to_string(httpPort), "--server-rooms-port", std::to_string(rooms)},
                    p.out);
      phones.push_back(p);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  // Waits for every phone to end, at most `seconds` in all; one still running then is killed
  // and fails the test.
  void WaitAll(int seconds = 240) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (Phone& p : phones) {
      while (p.status < 0) {
        int raw = 0;
        if (::waitpid(p.pid, &raw, WNOHANG) == p.pid) {
          p.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        } else if (Clock::now() > deadline) {
          ::kill(p.pid, SIGKILL);
          ::waitpid(p.pid, nullptr, 0);
          p.status = 999;
          ADD_FAILURE() << p.out << " still running after " << seconds << " s:\n" << Tail(p.log);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
    }
  }
  static std::string Tail(const std::filesystem::path& p) {
    const std::string text = Slurp(p);
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
  }
  static nlohmann::json Report(const Phone& p) {
    const std::string text = Slurp(p.report);
    return text.empty() ? nlohmann::json::array() : nlohmann::json::parse(text, nullptr, false);
  }
  // Every phone that was not killed ended well, with one match in the same room; exactly one won,
  // or none where the last two killed each other (before either heard of the other's death, as
  // happens over a lossy link), which both their reports say.
  void ExpectOneMatchWithOneWinner(const Phone* killed = nullptr) {
    std::string room;
    int winners = 0, kills = 0, losers = 0, noWinner = 0;
    for (const Phone& p : phones) {
      if (&p == killed) continue;
      EXPECT_EQ(p.status, 0) << p.out << ":\n" << Slurp(p.out) << Tail(p.log);
      const nlohmann::json r = Report(p);
      ASSERT_TRUE(r.is_array() && r.size() == 1) << p.report << ": " << r.dump();
      if (room.empty()) room = r[0]["room"];
      EXPECT_EQ(r[0]["room"], room);
      EXPECT_EQ(r[0]["mode"], "default");
      winners += r[0]["result"] == "won";
      losers += r[0]["result"] == "lost";
      kills += r[0]["kills"].get<int>();
      noWinner += r[0].value("noWinner", false);
    }
    if (noWinner > 0) {
      EXPECT_EQ(noWinner, 2);
      EXPECT_EQ(winners, 0);
    } else {
      EXPECT_EQ(winners, 1);
    }
    if (!killed) {
      EXPECT_EQ(kills, losers) << "every member but the winner died once, to a kill";
    }
  }
};

TEST_F(MatchOverServer, SixPhonesPlayADefaultRoomMatchToTheResults) {
  StartPhones(roomsPort);
  WaitAll();
  ExpectOneMatchWithOneWinner();
}

TEST_F(MatchOverServer, SixPhonesPlayItThroughFivePercentLoss) {
  LossyUdpRelay relay(roomsPort, 0.05, 7);
  StartPhones(relay.port());
  WaitAll();
  ExpectOneMatchWithOneWinner();
  EXPECT_GT(relay.dropped(), relay.relayed() / 40) << "about one datagram in twenty was lost";
}

TEST_F(MatchOverServer, TheOthersFinishWhenTheHostIsKilledMidMatch) {
  StartPhones(roomsPort);
  // The host is the phone whose lobby called the match; it is killed a second into the match.
  const Phone* host = nullptr;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (!host && Clock::now() < deadline) {
    for (const Phone& p : phones)
      if (Slurp(p.log).find("CallingPlayeRoom") != std::string::npos) host = &p;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(host, nullptr) << "no lobby called the match";
  while (Slurp(host->log).find("Player: ") == std::string::npos && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::kill(host->pid, SIGKILL);
  WaitAll();
  EXPECT_EQ(host->status, 128 + SIGKILL);
  ExpectOneMatchWithOneWinner(host);
}

}  // namespace
}  // namespace brakmoor::test
