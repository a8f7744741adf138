#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The temporary files that WriteFileAtomically leaves when the process is killed in the
// middle of a write ("<name>.tmp-XXXXXX"), anywhere under `folder`, removed. Only safe while
// no other process writes there (see FolderLock). Returns the files removed.
std::vector<std::filesystem::path> RemoveUnfinishedWrites(const std::filesystem::path& folder);

// An exclusive lock on a folder, held while the object lives (and released by the system
// when the process ends, however it ends). Two game processes on one data folder would
// overwrite each other's files.
class FolderLock {
 public:
  // None, with `error` saying why, when another process holds the folder or the lock file
  // cannot be made. `holder` names the kind of process in that message. A read-only folder
  // is locked through a lock file made there before.
  static std::unique_ptr<FolderLock> Take(const std::filesystem::path& folder, std::string* error,
                                          std::string_view holder = "game process");
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  static constexpr const char* kFileName = ".lock";

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace brakmoor
