/*
 * Settles which data folder a command works on and checks option values for the command line. Each
 * validator is built on its first call and then shared by reference. By CLI11's convention its
 * function returns an empty string to accept a value and a message to refuse it.
 */
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <unistd.h>

#include "commands.h"
#include "platform/application.h"

namespace brakmoor::cli {
namespace fs = std::filesystem;

std::string ShownPath(const std::string& path) {
  constexpr std::size_t kHead = 60, kTail = 40;
  // The slack of 20 keeps the cut form from being longer than the path: 120 characters are shown
  // whole, while 121 become 60 + 3 + 40 plus a 17-character note, 120 in all.
  if (path.size() <= kHead + kTail + 20) return path;
  return path.substr(0, kHead) + "..." + path.substr(path.size() - kTail) + " (" + std::to_string(path.size()) +
         " characters)";
}

std::optional<fs::path> DataFolder(const std::string& option, bool create, const char* who) {
  const fs::path dir = option.empty() ? Application::DefaultDataDir() : fs::path(option);
  std::error_code ec;
  if (create) fs::create_directories(dir, ec);
  // This check alone decides. It sets ec anew, so a failed creation shows up here as a path that
  // is not a folder.
  const fs::file_status status = fs::status(dir, ec);
  if (status.type() == fs::file_type::directory) return dir;
  const std::string why = ec ? ec.message() : status.type() == fs::file_type::not_found ? "no such folder" : "not a folder";
  std::fprintf(stderr, "%s: cannot use the data folder %s: %s\n", who, ShownPath(dir.string()).c_str(), why.c_str());
  return std::nullopt;
}

const CLI::Validator& NonEmpty() {
  static const CLI::Validator v(
      [](std::string& value) { return value.empty() ? std::string("the value is empty") : std::string(); }, "NONEMPTY");
  return v;
}

const CLI::Validator& DecimalInteger() {
  static const CLI::Validator v(
      [](std::string& value) -> std::string {
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // from_chars stops at the first character that is no digit, so "12x" and "0x10" fail the
        // end test. A number too big for 64 bits is still read to its end and gets its own message
        // below.
        if (value.empty() || end != value.data() + value.size() || ec == std::errc::invalid_argument)
          return "'" + value + "' is not a whole number of decimal digits";
        if (ec == std::errc::result_out_of_range) return "'" + value + "' is too large";
        return {};
      },
      "UINT");
  return v;
}

const CLI::Validator& DecimalNumber() {
  static const CLI::Validator v(
      [](std::string& value) -> std::string {
        // Digits with at most one point among or after them: no sign, exponent, hex or NaN.
        std::size_t digits = 0, points = 0;
        for (char c : value) {
          if (c >= '0' && c <= '9')
            ++digits;
          else if (c == '.')
            ++points;
          else
            return "'" + value + "' is not a decimal number";
        }
        // "5", "5." and ".5" pass; "." has no digit and "1.2.3" has two points.
        if (digits == 0 || points > 1) return "'" + value + "' is not a decimal number";
        return {};
      },
      "NUMBER");
  return v;
}

const CLI::Validator& InExistingFolder() {
  static const CLI::Validator v(
      [](std::string& value) -> std::string {
        const fs::path file(value);
        // A bare name such as "out.json" has no parent path and is checked against the current
        // folder. The file itself need not exist.
        const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return "no folder " + ShownPath(dir.string());
        // Creating a file in a folder takes both write and search permission on it.
        if (::access(dir.c_str(), W_OK | X_OK) != 0) return "cannot write in " + ShownPath(dir.string());
        return {};
      },
      "FILE");
  return v;
}

}  // namespace brakmoor::cli
