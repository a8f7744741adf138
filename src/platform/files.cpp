/*
 * Reads and replaces whole files, clears up after interrupted writes and locks a data folder. A
 * write goes to a temporary file that takes over the real name only once its bytes are flushed, so
 * a process killed before the rename leaves just a stray file. RemoveUnfinishedWrites knows such
 * strays by name alone and would also delete one still being written, so the caller must hold the
 * FolderLock first.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace brakmoor {
namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file gives an empty vector, not none. One that shrank since its size was taken fails
  // the read and gives none.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return std::nullopt;
  // A file that grew while we read it is read no further than its size at the start.
  return bytes;
}

bool WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(errno);
    return false;
  };
  // The temporary file sits beside the target because rename cannot cross file systems.
  std::string tmpl = path.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail("cannot create a temporary file for");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the bytes, so the loop goes on from `done`; a result of 0
    // counts as failure, or it could spin forever.
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmpl.c_str());
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private to its owner, hence the wider mode. The flush must come before
  // the rename, or a crash could leave the real name on incomplete data.
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail("cannot flush");
  }
  if (::close(fd) != 0) {
    ::unlink(tmpl.c_str());
    return fail("cannot close");
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    return fail("cannot replace");
  }
  // Make the rename itself durable.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool WriteFileAtomically(const fs::path& path, const std::string& text, std::string* error) {
  return WriteFileAtomically(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

namespace {

// "<name>.tmp-" and the six characters mkstemp puts in place of "XXXXXX".
bool IsUnfinishedWrite(const std::string& name) {
  // "save.json.tmp-a1B2c3" has its mark at 9 and length 20, which leaves the 11 characters needed.
  // A name that starts with the mark is refused.
  const std::size_t at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0 || name.size() - at != 5 + 6) return false;
  for (std::size_t i = at + 5; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

}  // namespace

std::vector<fs::path> RemoveUnfinishedWrites(const fs::path& folder) {
  std::vector<fs::path> removed;
  std::error_code ec;
  // Symbolic links are not followed; a data folder holds a few dozen files, so the walk is
  // bounded to keep a wrong folder (a home folder given by mistake) from taking long.
  constexpr int kMaxEntries = 10000;
  int seen = 0;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end && seen < kMaxEntries; it.increment(ec), ++seen) {
    // Entries down to depth 3 are looked at, but folders at that depth are not entered.
    if (it.depth() > 2) it.disable_recursion_pending();
    // Kept apart from `ec`, so trouble with one entry skips it without ending the walk.
    std::error_code statusError;
    if (!it->is_regular_file(statusError) || !IsUnfinishedWrite(it->path().filename().string())) continue;
    if (fs::remove(it->path(), statusError)) removed.push_back(it->path());
  }
  return removed;
}

std::unique_ptr<FolderLock> FolderLock::Take(const fs::path& folder, std::string* error, std::string_view holder) {
  const fs::path file = folder / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // flock needs no write access, so a read-only descriptor can hold the lock.
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (error)
      *error = why == EWOULDBLOCK ? "another " + std::string(holder) + " is using the data folder " + folder.string()
                                  : "cannot lock " + file.string() + ": " + std::strerror(why);
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Closing the descriptor releases the lock. The file stays: if it were deleted, two processes
// could each lock a different file of the same name.
FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace brakmoor
