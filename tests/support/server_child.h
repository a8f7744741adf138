#pragma once
// The brakmoor-server executable on fresh loopback ports, as an operator runs it, in a
// process of its own (killed at the end of the test if still running).

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace brakmoor::test {

class ServerChild {
 public:
  // `extra`: more options, after the fresh ports, the data folder and the log.
  explicit ServerChild(const std::filesystem::path& data, std::vector<std::string> extra = {})
      : log_(data / "server.log") {
    std::filesystem::remove(log_);
    std::vector<std::string> args = {BRAKMOOR_SERVER_EXE, "--listen", "127.0.0.1:0", "--rooms-listen", "127.0.0.1:0",
                                     "--chat-listen", "127.0.0.1:0", "--data", data.string(), "--log", log_.string(),
                                     "--address-rate", "0", "--session-rate", "0", "--accounts-per-hour", "0",
                                     "--workers", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execv(BRAKMOOR_SERVER_EXE, argv.data());
      ::_exit(127);
    }
    // The start line names the ports.
    for (int i = 0; i < 500 && port_ == 0; ++i) {
      const std::string text = Log();
      port_ = PortAfter(text, "backend HTTP on 127.0.0.1:");
      chatPort_ = PortAfter(text, "chat UDP on 127.0.0.1:");
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerChild() {
    if (pid_ > 0) Signal(SIGKILL), Wait();
  }
  std::uint16_t port() const { return port_; }
  std::uint16_t chatPort() const { return chatPort_; }
  void Signal(int signal) const { ::kill(pid_, signal); }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static std::uint16_t PortAfter(const std::string& text, const std::string& what) {
    const auto at = text.find(what);
    return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(text.c_str() + at + what.size()));
  }
  std::filesystem::path log_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0, chatPort_ = 0;
};

}  // namespace brakmoor::test
