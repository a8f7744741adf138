#pragma once
// The interface drawn over the world where a window shows the game.

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/ui/interface_writer.h"

namespace brakmoor::cli {

// Null, with `error` saying why (a missing font), when the interface cannot be drawn.
std::unique_ptr<InterfaceWriter> StartInterface(Device& device, std::string* error);

}  // namespace brakmoor::cli
