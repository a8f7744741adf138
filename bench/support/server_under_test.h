#pragma once
// brakmoor-server as a load generator runs it: a child process on cores of its own, with a
// fresh data folder and every listener on a free loopback port, stopped with SIGTERM.

#include <sched.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brakmoor::bench {

// "0-3", "0,2,5-7": the cores named.
cpu_set_t CpuSet(const std::string& list);

struct ServerUnderTest {
  pid_t pid = -1;
  std::uint16_t httpPort = 0;   // 0: the server did not start
  std::uint16_t roomsPort = 0;
  std::uint16_t chatPort = 0;
  std::filesystem::path log;
  std::string Log() const;
};

// Starts `exe` on `cpus` with `data` as its data folder (the log goes there too) and the given
// further options, and waits for its start line (at most 10 s).
ServerUnderTest StartServer(const std::string& exe, const std::filesystem::path& data, const cpu_set_t& cpus,
                            const std::vector<std::string>& options);

// SIGTERM, then waits for the process (SIGKILL after 10 s); its exit status as waitpid gives it.
int StopServer(ServerUnderTest& server);

// The processor time a process has used so far (all its threads), in seconds.
double CpuSeconds(pid_t pid);

}  // namespace brakmoor::bench
