#pragma once
// The brakmoor-server executable on fresh loopback ports, as an operator runs it, in a
// process of its own (killed at the end of the test if still running).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  // `extra`: more options, after the fresh ports, the data folder and the log. `inMountSpace`:
  // shell commands run first in a mount namespace of the server's own (mounts that only it
  // sees, such as a small or read-only file system over its data folder); `log` then lies
  // outside the data folder.
  explicit ServerChild(const std::filesystem::path& data, std::vector<std::string> extra = {},
                       const std::string& inMountSpace = {}, std::filesystem::path log = {})
      : log_(log.empty() ? data / "server.log" : log) {
    std::filesystem::remove(log_);
    std::vector<std::string> args = {BRAKMOOR_SERVER_EXE, "--listen", "127.0.0.1:0", "--rooms-listen", "127.0.0.1:0",
                                     "--chat-listen", "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0", "--data", data.string(),
                                     "--log", log_.string()};
    // These limits are off unless `extra` sets them.
    for (const char* limit : {"--address-rate", "--session-rate", "--accounts-per-hour"})
      if (std::find(extra.begin(), extra.end(), limit) == extra.end()) args.insert(args.end(), {limit, "0"});
    args.insert(args.end(), {"--workers", "2"});
    args.insert(args.end(), extra.begin(), extra.end());
    const char* program = BRAKMOOR_SERVER_EXE;
    if (!inMountSpace.empty()) {
      std::string command = inMountSpace + " && exec";
      for (const auto& a : args) command += " '" + a + "'";
      args = {"unshare", "-m", "sh", "-c", command};
      program = "/usr/bin/unshare";
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errors = log_.string() + ".stderr";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::dup2(fd, 2);
      ::execv(program, argv.data());
      ::_exit(127);
    }
    // The start line names the ports (unless the server gave up first).
    for (int i = 0; i < 500 && port_ == 0; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = status;
        pid_ = -1;
        break;
      }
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
  void Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  int Wait() {
    if (pid_ < 0) return exited_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    exited_ = status;
    return status;
  }
  // What the server wrote to its standard error (why it would not start).
  std::string Errors() const {
    std::ifstream in(log_.string() + ".stderr");
    return std::string(std::istreambuf_iterator<char>(in), {});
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
  int exited_ = -1;  // its wait status once it has ended
  std::uint16_t port_ = 0, chatPort_ = 0;
};

}  // namespace brakmoor::test
