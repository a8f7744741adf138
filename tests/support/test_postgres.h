#pragma once
// A PostgreSQL server of the test process's own: initdb into a temporary folder, listening on
// a Unix socket there and a free loopback port, started at first use and stopped and removed
// when the process ends. As root its programs run as the `postgres` user (PostgreSQL refuses
// to run as root). Each test takes a fresh, empty database of it.

#include <string>
#include <vector>

namespace brakmoor::test {

class TestPostgres {
 public:
  // The process's server, started on first use; null (and why) when PostgreSQL is not
  // installed or did not start.
  static TestPostgres* Shared(std::string* whyNot);

  // A new empty database; its connection string (postgresql://...), or empty and `error`.
  std::string NewDatabase(std::string* error);
  int port() const { return port_; }
  const std::string& folder() const { return folder_; }
  // The server's own programs (initdb, pg_ctl, ...).
  const std::string& binaries() const { return bin_; }
  // Stops the server at once, as a crash would (`immediate`), or cleanly; Start brings it back
  // on the same folder and port.
  bool Stop(bool immediate);
  bool Start();

  ~TestPostgres();

 private:
  TestPostgres() = default;
  std::string bin_, folder_, user_;
  int port_ = 0;
  int owner_ = 0;  // the process that started it: a forked child never stops it
  int databases_ = 0;
};

// Runs a program (no shell) and waits for it; its exit status, -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = {});

}  // namespace brakmoor::test
