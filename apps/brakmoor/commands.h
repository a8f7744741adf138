#pragma once
// The brakmoor command line: `brakmoor [options]` plays; tool subcommands sit beside it.

#include <CLI/CLI.hpp>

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

}  // namespace brakmoor::cli
