#pragma once
// The command-line options of the room and chat services (their listen addresses and limits),
// beside the backend's own in main.cpp.

#include <CLI/CLI.hpp>

#include "services/net/server_settings.h"

namespace brakmoor::server {

void AddRoomOptions(CLI::App& app, ServerSettings& settings);
void AddChatOptions(CLI::App& app, ServerSettings& settings);

}  // namespace brakmoor::server
