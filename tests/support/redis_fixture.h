#pragma once
// A Redis of the test's own: redis-server on a free loopback port and a temporary folder,
// nothing saved, stopped by its process id (Kill is a crash; Restart starts a fresh, empty
// one on the same port, as a restarted Redis without persistence comes back). Tests skip,
// saying so, where redis-server is not installed.

#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/free_port.h"
#include "support/test_device.h"

namespace brakmoor::test {

class RedisFixture {
 public:
  static constexpr const char* kProgram = "/usr/bin/redis-server";
  static bool Installed() { return ::access(kProgram, X_OK) == 0; }

  RedisFixture() : port_(FreeLoopbackPort()) { Start(); }
  ~RedisFixture() { Kill(); }
  RedisFixture(const RedisFixture&) = delete;
  RedisFixture& operator=(const RedisFixture&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  bool ready() const { return ready_; }

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ready_ = false;
  }
  void Restart() {
    Kill();
    Start();
  }

  // One command, every argument its own string; the reply's text (or integer as text), empty
  // when there is none.
  std::string Command(const std::vector<std::string>& args) const {
    redisContext* c = redisConnect("127.0.0.1", port_);
    if (!c || c->err) {
      if (c) redisFree(c);
      return {};
    }
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lengths.data()));
    std::string out;
    if (r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)) out.assign(r->str, r->len);
    if (r && r->type == REDIS_REPLY_INTEGER) out = std::to_string(r->integer);
    if (r) freeReplyObject(r);
    redisFree(c);
    return out;
  }

 private:

  void Start() {
    if (!Installed()) return;
    const std::string port = std::to_string(port_);
    const std::string dir = dir_.path().string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(kProgram, kProgram, "--port", port.c_str(), "--bind", "127.0.0.1", "--dir", dir.c_str(), "--save", "",
              "--appendonly", "no", "--loglevel", "warning", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Command({"PING"}) == "PONG") {
        ready_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TempDir dir_;
  std::uint16_t port_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Skips the test, loudly, without redis-server; fails it when redis-server does not start.
#define BRAKMOOR_NEED_REDIS(fixture)                                                                \
  do {                                                                                              \
    if (!::brakmoor::test::RedisFixture::Installed())                                               \
      GTEST_SKIP() << "redis-server is not installed (scripts/deps.sh installs it): skipping";      \
    ASSERT_TRUE((fixture).ready()) << "redis-server did not start on port " << (fixture).port();    \
  } while (0)

}  // namespace brakmoor::test
