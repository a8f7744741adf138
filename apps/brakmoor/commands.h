#pragma once
// The brakmoor command line: `brakmoor [options]` plays; tool subcommands sit beside it.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>

namespace brakmoor::cli {

// Exit statuses: 0 done, 1 the run failed, 2 the command line was wrong.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Adds the options of a game run to `app`; the returned function runs the game.
std::function<int()> AddPlayOptions(CLI::App& app);

// Adds the `save` subcommand (dump, check); the returned function runs the one given.
std::function<int()> AddSaveCommands(CLI::App& app);

// Adds the `backend` subcommand (players, stats, events); the returned function runs the one given.
std::function<int()> AddBackendCommands(CLI::App& app);

// The data folder a command works on: `option` (a --data value) or the default folder,
// made first when `create`. A folder that cannot be used (missing, not a folder, a path
// the system refuses) is reported on standard error after `who` and yields none.
std::optional<std::filesystem::path> DataFolder(const std::string& option, bool create, const char* who);

// A path short enough to show in a message.
std::string ShownPath(const std::string& path);

// Checks of option values, applied before the value is converted.
const CLI::Validator& NonEmpty();          // not ""
const CLI::Validator& DecimalInteger();    // decimal digits that fit 64 bits: no sign, no hex
const CLI::Validator& DecimalNumber();     // digits with at most one point: no sign, exponent, hex or NaN
const CLI::Validator& InExistingFolder();  // a file whose folder exists and may be written

}  // namespace brakmoor::cli
