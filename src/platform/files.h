#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brakmoor {

// Reads a whole file; none when it cannot be opened or read. Files larger than `maxBytes`
// are refused rather than read, since every file we read is small and may be hostile.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::uintmax_t maxBytes = 16u << 20);

// Replaces `path` atomically: writes a temporary file in the same folder, flushes it to
// disk, then renames it over the old file, so a crash leaves the old or the new contents
// and never a torn file. On failure returns false and says why in `error`.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text,
                         std::string* error = nullptr);

}  // namespace brakmoor
