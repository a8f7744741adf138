/*
 * Launches a server as a child process, learns its ports from its log, measures its processor time
 * and stops it. StartServer returns a ServerUnderTest whose pid stays above zero while there is
 * still a child to reap, and StopServer relies on that. Log rereads the whole file at each call,
 * which is how StartServer polls for the start line.
 */
#include "support/server_under_test.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace brakmoor::bench {

cpu_set_t CpuSet(const std::string& list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::size_t at = 0;
  while (at < list.size()) {
    // The min turns npos on the last part into the list's end. For "0,2,5-7", `at` goes 0, 2, 4,
    // then 8, which ends the loop; the last part gives lo 5 and hi 7.
    const std::size_t end = std::min(list.find(',', at), list.size());
    const std::string part = list.substr(at, end - at);
    const auto dash = part.find('-');
    const int lo = std::stoi(part.substr(0, dash));
    const int hi = dash == std::string::npos ? lo : std::stoi(part.substr(dash + 1));
    for (int c = lo; c <= hi; ++c) CPU_SET(c, &set);
    at = end + 1;
  }
  return set;
}

std::string ServerUnderTest::Log() const {
  std::ifstream in(log);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

std::uint16_t PortAfter(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(text.c_str() + at + label.size()));
}

}  // namespace

ServerUnderTest StartServer(const std::string& exe, const std::filesystem::path& data, const cpu_set_t& cpus,
                            const std::vector<std::string>& options) {
  ServerUnderTest s;
  s.log = data / "server.log";
  // Every listener on a port of its own, so that other servers on the machine do not matter.
  std::vector<std::string> args{exe,          "--listen", "127.0.0.1:0",       "--rooms-listen", "127.0.0.1:0",
                                "--chat-listen", "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0", "--data", data.string(), "--log", s.log.string()};
  args.insert(args.end(), options.begin(), options.end());
  // These pointers refer to the strings inside `args`, so `args` must not change from here on.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  s.pid = ::fork();
  if (s.pid == 0) {
    // Set in the child before exec, since the affinity mask survives exec and the server's threads
    // inherit it.
    sched_setaffinity(0, sizeof cpus, &cpus);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  for (int i = 0; i < 1000; ++i) {
    const std::string text = s.Log();
    const auto started = text.find("started:");
    if (started != std::string::npos) {
      const std::string line = text.substr(started, text.find('\n', started) - started);
      s.httpPort = PortAfter(line, "backend HTTP on 127.0.0.1:");
      s.roomsPort = PortAfter(line, "rooms UDP on 127.0.0.1:");
      s.chatPort = PortAfter(line, "chat UDP on 127.0.0.1:");
      break;
    }
    // This also reaps the child, so the pid is cleared to keep StopServer from signalling a number
    // the system may reuse. A failed exec ends up here too, with both pid and ports unset.
    if (::waitpid(s.pid, nullptr, WNOHANG) == s.pid) {  // it gave up (its reason is in the log)
      s.pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After 1000 polls without a start line the pid is still set and the ports are 0, so the caller
  // still has to call StopServer.
  return s;
}

int StopServer(ServerUnderTest& server) {
  if (server.pid <= 0) return 0;
  ::kill(server.pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    if (::waitpid(server.pid, &status, WNOHANG) == server.pid) {
      server.pid = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(server.pid, SIGKILL);
  ::waitpid(server.pid, &status, 0);
  server.pid = -1;
  return status;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto close = text.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return 0;
  // Skipping ") " puts the stream at field 3, so after the loop come fields 14 and 15, user and
  // system time in clock ticks. At 100 ticks a second, 250 and 50 give 3.0 s.
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3 to 13
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace brakmoor::bench
