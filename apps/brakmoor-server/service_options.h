#pragma once
// The command-line options of the room service (its listen address and limits), beside the
// backend's own in main.cpp.

#include <CLI/CLI.hpp>

#include "server_settings.h"

namespace brakmoor::server {

void AddRoomOptions(CLI::App& app, ServerSettings& settings);

}  // namespace brakmoor::server
