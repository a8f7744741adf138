/*
 * Runs one throwaway PostgreSQL cluster for the whole test process and hands out empty databases
 * on it. The first call to Shared finds the binaries, makes the folder, runs initdb and starts the
 * server; later calls get the same instance or the same failure text. Setup, Start and Stop all go
 * through RunProgram, while NewDatabase talks to the running server through libpq.
 */
#include "support/test_postgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "support/free_port.h"

namespace brakmoor::test {
namespace {

namespace fs = std::filesystem;

// The newest PostgreSQL server installed the Debian way, or empty.
std::string FindBinaries() {
  // With an error code the iterator does not throw on a missing folder: the loop runs zero times
  // and the result is empty.
  std::error_code ec;
  std::vector<std::pair<int, std::string>> found;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "pg_ctl", ec))
      found.emplace_back(std::atoi(entry.path().filename().c_str()), bin.string());
  }
  if (found.empty()) return {};
  // Pairs compare by number first, so 15 beats 9, which as text would sort the other way.
  return std::max_element(found.begin(), found.end())->second;
}

// PostgreSQL's programs run as this user when the tests run as root.
constexpr const char* kServerUser = "postgres";

// A function-local static is built at first use and destroyed at normal process exit, and that
// destruction is what stops the server.
std::unique_ptr<TestPostgres>& Instance() {
  static std::unique_ptr<TestPostgres> instance;
  return instance;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Looked up before the fork, because the child of a threaded process should only make
  // async-signal-safe calls before exec.
  const passwd* pw = ::geteuid() == 0 ? ::getpwnam(kServerUser) : nullptr;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = ::open(outputFile.empty() ? "/dev/null" : outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    // The order matters: once setuid has given up root, the groups can no longer be changed. The
    // log is already open by now, so it needs no rights of the new user.
    if (pw && (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A program ended by a signal has no exit status and gives -1, as a failed fork does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TestPostgres* TestPostgres::Shared(std::string* whyNot) {
  static std::string failure;
  auto& instance = Instance();
  // The first outcome is final, so a failed setup is not tried again by each test.
  if (instance || !failure.empty()) {
    if (!instance && whyNot) *whyNot = failure;
    return instance.get();
  }
  std::unique_ptr<TestPostgres> pg(new TestPostgres());
  pg->bin_ = FindBinaries();
  if (pg->bin_.empty()) {
    failure = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): scripts/deps.sh installs it";
    if (whyNot) *whyNot = failure;
    return nullptr;
  }
  char folder[] = "/tmp/brakmoor-pg-XXXXXX";
  if (!::mkdtemp(folder)) {
    failure = "cannot make a folder for PostgreSQL";
    if (whyNot) *whyNot = failure;
    return nullptr;
  }
  pg->folder_ = folder;
  // Until this is set owner_ is 0, which matches no process id, so the destructor does nothing on
  // the earlier returns.
  pg->owner_ = static_cast<int>(::getpid());
  // mkdtemp makes the folder private to root, so it must be handed over before initdb runs as the
  // other user.
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam(kServerUser);
    if (!pw || ::chown(folder, pw->pw_uid, pw->pw_gid) != 0) {
      failure = "running as root, PostgreSQL needs the user \"postgres\", which is missing";
      if (whyNot) *whyNot = failure;
      return nullptr;
    }
  }
  pg->port_ = FreeLoopbackPort();
  const std::string log = pg->folder_ + "/setup.log";
  if (RunProgram({pg->bin_ + "/initdb", "-D", pg->folder_ + "/db", "-A", "trust", "-U", "brakmoor", "-E", "UTF8",
                  "--locale=C", "--no-sync"},
                 log) != 0) {
    failure = "initdb failed (see " + log + ")";
  } else if (!pg->Start()) {
    failure = "PostgreSQL did not start (see " + pg->folder_ + "/pg.log)";
  }
  if (!failure.empty()) {
    if (whyNot) *whyNot = failure;
    return nullptr;  // the folder stays for its logs
  }
  instance = std::move(pg);
  return instance.get();
}

bool TestPostgres::Start() {
  const std::string options = "-p " + std::to_string(port_) + " -k " + folder_ +
                              " -c listen_addresses=127.0.0.1 -c max_connections=200";
  // With -w pg_ctl returns only when the server is up or 60 seconds have passed.
  return RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/db", "-l", folder_ + "/pg.log", "-w", "-t", "60", "-o",
                     options, "start"},
                    folder_ + "/setup.log") == 0;
}

bool TestPostgres::Stop(bool immediate) {
  return RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/db", "-w", "-m", immediate ? "immediate" : "fast", "stop"},
                    folder_ + "/setup.log") == 0;
}

TestPostgres::~TestPostgres() {
  if (static_cast<int>(::getpid()) != owner_) return;
  Stop(true);
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string TestPostgres::NewDatabase(std::string* error) {
  // A host that begins with a slash makes libpq use the Unix socket in that folder; the returned
  // URL goes over TCP instead.
  const std::string admin = "host=" + folder_ + " port=" + std::to_string(port_) + " user=brakmoor dbname=postgres";
  PGconn* c = PQconnectdb(admin.c_str());
  const std::string name = "test_" + std::to_string(++databases_);
  std::string url;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    if (PQresultStatus(r) == PGRES_COMMAND_OK)
      url = "postgresql://brakmoor@127.0.0.1:" + std::to_string(port_) + "/" + name;
    else if (error)
      *error = PQresultErrorMessage(r);
    PQclear(r);
  } else if (error) {
    *error = PQerrorMessage(c);
  }
  PQfinish(c);
  return url;
}

}  // namespace brakmoor::test
