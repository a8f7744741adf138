#pragma once
// The desktop clipboard, reached through the clipboard tool of the session: wl-copy under
// Wayland, xclip or xsel under X. The tool is started directly (no shell) and reads the text
// from its standard input.

#include <string>

namespace brakmoor {

// Puts `text` on the clipboard. Returns the name of the tool that took it, or an empty
// string when there is no display, no tool on the search path, or the tool failed.
std::string CopyToDesktopClipboard(const std::string& text);

}  // namespace brakmoor
