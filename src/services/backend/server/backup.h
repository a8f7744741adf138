#pragma once
// `brakmoor-server backup DEST`: a consistent copy of a data folder's database, also while a
// server writes to it. The copy is one read of the database as it stood at one commit (writers
// go on meanwhile), written to a temporary file beside DEST, checked, and then moved to DEST,
// so DEST is either the whole new copy or what it was before.

#include <cstdint>
#include <filesystem>
#include <string>

namespace brakmoor::server {

struct BackupResult {
  std::uintmax_t bytes = 0;
  double seconds = 0;
};

// False, with `error` saying why, when the database cannot be read, DEST cannot be written or
// the copy does not pass SQLite's check.
bool BackUpDatabase(const std::filesystem::path& dataDir, const std::filesystem::path& dest, BackupResult* result,
                    std::string* error);

}  // namespace brakmoor::server
