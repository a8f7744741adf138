/*
 * Stores single records as files under the device's data folder and hands back a record only when
 * it fits the expected shape. ReadSaveFile and WriteSaveFile both make the folder and build the
 * path first. ReadRecordFile then goes from file type to size, decoding and FitToShape, stopping
 * at the first failure. A write checks a file already in place by the same route and renames one
 * that fails, so that step has to precede the write. Problems travel as text until a log line
 * reports them, and nothing is kept here between calls.
 */
#include "state/save_store.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/application.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace fs = std::filesystem;

// These names end up in FitToShape's messages, such as "member 'x' is Int32, not Single". A value
// outside the listed cases yields "?".
const char* MemberTypeName(nrbf::MemberType type) {
  switch (type) {
    case nrbf::MemberType::Boolean:
      return "Boolean";
    case nrbf::MemberType::Int32:
      return "Int32";
    case nrbf::MemberType::Single:
      return "Single";
    case nrbf::MemberType::BooleanArray:
      return "Boolean[]";
    case nrbf::MemberType::Int32Array:
      return "Int32[]";
  }
  return "?";
}

namespace {

// Gives nullopt both for a null array and for a value that is no array. FitToShape checks the type
// first, so for an array member nullopt there means null.
std::optional<std::size_t> ArrayLength(const nrbf::Value& v) {
  if (const auto* b = std::get_if<nrbf::BooleanArray>(&v)) return *b ? std::optional((*b)->size()) : std::nullopt;
  if (const auto* i = std::get_if<nrbf::Int32Array>(&v)) return *i ? std::optional((*i)->size()) : std::nullopt;
  return std::nullopt;
}

}  // namespace

std::string FitToShape(const RecordShape& shape, nrbf::Record& record) {
  if (record.className != shape.className) {
    return "holds a '" + record.className + "' record, not '" + shape.className + "'";
  }
  const std::size_t n = shape.members.size();
  if (record.members.size() != n) {
    return "has " + std::to_string(record.members.size()) + " members, '" + shape.className + "' has " +
           std::to_string(n);
  }
  // The codec guarantees distinct member names, so with equal counts "every expected member
  // found" means "exactly the expected members". Files we write are in order; the search is
  // for streams that list the members otherwise.
  bool inOrder = true;
  for (std::size_t i = 0; i < n && inOrder; ++i) inOrder = record.members[i].name == shape.members[i].name;
  // Maps each place in the shape to that member's index in the record. For a shape a, b and a
  // record listing b, a it becomes {1, 0}; when the order already matches, each place maps to
  // itself.
  std::vector<std::size_t> at(n);
  for (std::size_t i = 0; i < n; ++i) {
    const MemberShape& want = shape.members[i];
    at[i] = i;
    if (!inOrder) {
      at[i] = n;
      for (std::size_t j = 0; j < n; ++j) {
        if (record.members[j].name == want.name) at[i] = j;
      }
      if (at[i] == n) return "lacks the member '" + want.name + "'";
    }
    const nrbf::Value& got = record.members[at[i]].value;
    if (nrbf::TypeOf(got) != want.type) {
      return "member '" + want.name + "' is " + MemberTypeName(nrbf::TypeOf(got)) + ", not " +
             MemberTypeName(want.type);
    }
    // Without a fixed length a null array passes; the record's codec later turns it into an empty
    // vector.
    if (want.length) {
      const std::optional<std::size_t> length = ArrayLength(got);
      if (!length) return "member '" + want.name + "' is a null array";
      if (*length != *want.length) {
        return "member '" + want.name + "' has " + std::to_string(*length) + " elements, not " +
               std::to_string(*want.length);
      }
    }
  }
  // Members move only after every one has passed, so a rejected record keeps its members and their
  // order.
  if (!inOrder) {
    std::vector<nrbf::Member> arranged;
    arranged.reserve(n);
    for (std::size_t i = 0; i < n; ++i) arranged.push_back(std::move(record.members[at[i]]));
    record.members = std::move(arranged);
  }
  return {};
}

// Plain joining with no separator added, so folder and name each bring their own leading slash:
// "/data", "/Wep" and "/x.dat" give "/data/Wep/x.dat".
std::string SavePath(const std::string& dataPath, const SaveFileLocation& file) {
  std::string path = dataPath;
  path += file.folder;
  path += file.name;
  return path;
}

FileReading ReadRecordFile(const fs::path& path, const RecordShape* shape) {
  FileReading out;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    out.missing = true;
    out.problem = "missing";
    return out;
  }
  // A failed status query also lands here, since it does not report a regular file; ec then tells
  // it apart from a folder or a device.
  if (status.type() != fs::file_type::regular) {
    out.problem = ec ? "cannot be examined: " + ec.message() : "is not a regular file";
    return out;
  }
  // Refuses an oversized file before loading it: 1048576 bytes pass, 1048577 do not. If the size
  // query itself fails, the read below is still given the same limit.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxSaveFileBytes) {
    out.problem = "is too large for a save file (" + std::to_string(size) + " bytes)";
    return out;
  }
  std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, kMaxSaveFileBytes);
  if (!bytes) {
    out.problem = "cannot be read";
    return out;
  }
  nrbf::DecodeResult decoded = nrbf::Decode(*bytes);
  if (!decoded.record) {
    out.problem = "not a valid record: " + decoded.error;
    return out;
  }
  if (shape) {
    if (std::string problem = FitToShape(*shape, *decoded.record); !problem.empty()) {
      out.problem = std::move(problem);
      return out;
    }
  }
  // Set only after the last check, so a caller can test record alone. Trailing bytes are reported
  // but do not fail the reading.
  out.record = std::move(decoded.record);
  out.trailingBytes = decoded.trailingBytes;
  return out;
}

namespace {

// Makes the file's subfolder when missing; a failure shows up when the file is written.
void MakeFolder(const std::string& dataPath, const SaveFileLocation& file) {
  if (file.folder.empty()) return;
  std::error_code ec;
  // The strings are joined before they become a path because "/Wep" counts as absolute:
  // fs::path("/data") / "/Wep" would give just "/Wep".
  fs::create_directories(fs::path(dataPath + std::string(file.folder)), ec);
}

}  // namespace

namespace {

// "<path>.damaged-20261224T131500Z", with "-2", "-3", ... when that name is taken.
std::string DamagedName(const std::string& path) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = path + std::string(kDamagedMark) + stamp;
  std::string name = base;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as a taken name.
  for (int n = 2; fs::symlink_status(name, ec).type() != fs::file_type::not_found && n < 1000; ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

// Moves a file that is there but is not a sound record out of the way of a write. False
// (with one error line) when it cannot be moved: then it must not be written over.
bool KeepDamaged(GameManager& hub, const std::string& path, const RecordShape& shape) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return true;  // nothing to keep
  const FileReading current = ReadRecordFile(path, &shape);
  if (current.record) return true;
  const std::string aside = DamagedName(path);
  // The new name only adds a suffix, so the file stays in its own folder and the rename needs no
  // copy across file systems.
  fs::rename(path, aside, ec);
  if (ec) {
    hub.log().Error("Save file not written: " + path + " could not be read and cannot be moved aside: " +
                    ec.message());
    return false;
  }
  hub.log().Error("Save file damaged (" + current.problem + "), kept as " + aside);
  return true;
}

}  // namespace

bool WriteSaveFile(GameManager& hub, const SaveFileLocation& file, const nrbf::Record& record,
                   const RecordShape& shape) {
  const std::string& dataPath = hub.device().app().dataFolderPath();
  MakeFolder(dataPath, file);
  const std::string path = SavePath(dataPath, file);
  if (!KeepDamaged(hub, path, shape)) {
    hub.device().app().NoteWrite(path, false);
    return false;
  }
  std::string error;
  bool ok = false;
  try {
    // Encode runs before WriteFileAtomically is entered, so a length_error means the write has not
    // begun.
    ok = WriteFileAtomically(path, nrbf::Encode(record), &error);
  } catch (const std::length_error& e) {  // a record too large for the format
    error = std::string(e.what()) + " for " + path;
  }
  if (!ok) hub.log().Error("Save file not written: " + error);
  hub.device().app().NoteWrite(path, ok);
  return ok;
}

std::optional<nrbf::Record> ReadSaveFile(GameManager& hub, const SaveFileLocation& file, const RecordShape& shape,
                                         bool logFound, const std::function<bool()>& writeMissing) {
  const std::string& dataPath = hub.device().app().dataFolderPath();
  MakeFolder(dataPath, file);
  const std::string path = SavePath(dataPath, file);
  std::error_code ec;
  // When writeMissing succeeds, control goes on to the read below, so a fresh file passes the same
  // decoding and shape check as an old one.
  if (fs::status(path, ec).type() == fs::file_type::not_found) {
    hub.log().Info("Save File not Found in " + path);
    // A failed write has left its own error line; reading nothing would only add another.
    if (!writeMissing()) return std::nullopt;
  } else if (logFound) {
    hub.log().Info("Save File Found");
  }
  FileReading reading = ReadRecordFile(path, &shape);
  if (!reading.record) hub.log().Error("Save file unreadable: " + path + ": " + reading.problem);
  if (reading.record && reading.trailingBytes > 0)
    hub.log().Info("Save file read without the " + std::to_string(reading.trailingBytes) +
                   " bytes after its end: " + path);
  // The move is spelled out because a member of a local object is not moved implicitly; without it
  // the record would be copied.
  return std::move(reading.record);
}

}  // namespace brakmoor
