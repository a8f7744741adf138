#pragma once
// The command-line options of the room and chat services (their listen addresses and limits),
// beside the backend's own in main.cpp.

#include <CLI/CLI.hpp>
#include <string_view>

#include "services/net/server_settings.h"

namespace brakmoor::server {

void AddRoomOptions(CLI::App& app, ServerSettings& settings);
void AddChatOptions(CLI::App& app, ServerSettings& settings);
// --services, --directory, --public-address and --node-id: what this node runs and where the
// fleet finds it.
void AddNodeOptions(CLI::App& app, ServerSettings& settings);

// "backend,rooms,chat" or any of them (each once); false and why otherwise.
bool ParseServiceSet(std::string_view text, ServiceSet* services, std::string* error);

}  // namespace brakmoor::server
