#pragma once
// Runs the brakmoor executable as a shell would, with its exit status and both outputs.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_device.h"

namespace brakmoor::test {

struct BrakmoorRun {
  int status = -1;
  std::string out, err;
};

// `args` is shell text: quote paths with ShellQuote.
inline BrakmoorRun RunBrakmoor(const std::string& args) {
  TempDir outputs;
  const auto out = outputs.path() / "out", err = outputs.path() / "err";
  const std::string cmd = std::string(BRAKMOOR_EXE) + " " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace brakmoor::test
