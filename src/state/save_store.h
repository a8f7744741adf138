#pragma once
// The save store's mechanism: each file under the persistent data folder holds one record
// object. Saves replace the file atomically; loads treat every byte as untrusted and yield
// no record (with one error line) when the file is not a sound record of the expected class.
//
// The record classes themselves (save_records.h) describe their members once, as a
// RecordCodec: the member order and types on disk, and how each member is read from and
// written to the C++ record struct.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/nrbf/nrbf.h"

namespace brakmoor {

class GameManager;

// One member of a record class as it sits in a file.
struct MemberShape {
  std::string name;
  nrbf::MemberType type;
  std::optional<std::size_t> length;  // arrays whose length is fixed
};

struct RecordShape {
  std::string className;
  std::vector<MemberShape> members;  // declaration order
};

// Checks that `record` is of `shape`'s class and has exactly its members: each name once,
// of its type, arrays of the fixed length where one is given. Members may come in any
// order; on success they are put in declaration order. Returns what is wrong, or "".
std::string FitToShape(const RecordShape& shape, nrbf::Record& record);

const char* MemberTypeName(nrbf::MemberType type);

// Where a record file lives: "<persistent data path><folder><name>".
struct SaveFileLocation {
  std::string_view folder;  // "" or a subfolder such as "/Wep"
  std::string_view name;    // "/G4M3547.dat"
};
std::string SavePath(const std::string& dataPath, const SaveFileLocation& file);

// What a file holds, for the store and for the tools. Files larger than this are refused.
inline constexpr std::uintmax_t kMaxSaveFileBytes = 1u << 20;
struct FileReading {
  std::optional<nrbf::Record> record;  // a sound record (of the shape, when one was given)
  bool missing = false;
  std::string problem;            // why there is no record
  std::size_t trailingBytes = 0;  // after the end of the record's stream, not read
};
FileReading ReadRecordFile(const std::filesystem::path& path, const RecordShape* shape);

// A file that could not be read is moved aside before it is written over, so that what it
// held can still be recovered: "<file>.damaged-<UTC time>".
inline constexpr std::string_view kDamagedMark = ".damaged-";

// Writes `record` to `file` (making its folder when missing). A file there that is not a
// sound record of `shape` is first moved aside, with one error line. A failed write leaves
// the old file, one error line in the hub's log and the device's unsaved mark.
bool WriteSaveFile(GameManager& hub, const SaveFileLocation& file, const nrbf::Record& record,
                   const RecordShape& shape);

// The load steps: make the folder, and when the file is missing log it and call
// `writeMissing` (which applies the record's missing-file step and writes the file as a
// save would); then read and check the file. No record leaves one error line.
std::optional<nrbf::Record> ReadSaveFile(GameManager& hub, const SaveFileLocation& file, const RecordShape& shape,
                                         bool logFound, const std::function<bool()>& writeMissing);

// How the members of one record class map to its C++ struct `R`.
template <class R>
class RecordCodec {
 public:
  struct Member {
    MemberShape shape;
    std::function<nrbf::Value(const R&)> get;
    std::function<void(R&, nrbf::Value&&)> set;  // the value is of the member's type
  };

  RecordCodec(std::string className, std::vector<Member> members) : members_(std::move(members)) {
    shape_.className = std::move(className);
    for (const Member& m : members_) shape_.members.push_back(m.shape);
  }

  const RecordShape& shape() const { return shape_; }
  const std::string& className() const { return shape_.className; }

  nrbf::Record ToRecord(const R& r) const {
    nrbf::Record out{shape_.className, {}};
    out.members.reserve(members_.size());
    for (const Member& m : members_) out.members.push_back({m.shape.name, m.get(r)});
    return out;
  }

  // `record` must have passed FitToShape(shape(), record).
  void Fill(nrbf::Record&& record, R& out) const {
    for (std::size_t i = 0; i < members_.size(); ++i) members_[i].set(out, std::move(record.members[i].value));
  }

 private:
  RecordShape shape_;
  std::vector<Member> members_;
};

namespace record_detail {
template <class T>
struct Wire;
template <>
struct Wire<bool> {
  static constexpr nrbf::MemberType kType = nrbf::MemberType::Boolean;
  static nrbf::Value Out(bool v) { return v; }
  static bool In(nrbf::Value&& v) { return std::get<bool>(v); }
};
template <>
struct Wire<std::int32_t> {
  static constexpr nrbf::MemberType kType = nrbf::MemberType::Int32;
  static nrbf::Value Out(std::int32_t v) { return v; }
  static std::int32_t In(nrbf::Value&& v) { return std::get<std::int32_t>(v); }
};
template <>
struct Wire<float> {
  static constexpr nrbf::MemberType kType = nrbf::MemberType::Single;
  static nrbf::Value Out(float v) { return v; }
  static float In(nrbf::Value&& v) { return std::get<float>(v); }
};
// Our C++ arrays cannot be absent, so they are always written as arrays; a null array
// read from a file becomes an empty one.
template <>
struct Wire<std::vector<bool>> {
  static constexpr nrbf::MemberType kType = nrbf::MemberType::BooleanArray;
  static nrbf::Value Out(const std::vector<bool>& v) { return nrbf::BooleanArray{v}; }
  static std::vector<bool> In(nrbf::Value&& v) {
    auto& a = std::get<nrbf::BooleanArray>(v);
    return a ? std::move(*a) : std::vector<bool>{};
  }
};
template <>
struct Wire<std::vector<std::int32_t>> {
  static constexpr nrbf::MemberType kType = nrbf::MemberType::Int32Array;
  static nrbf::Value Out(const std::vector<std::int32_t>& v) { return nrbf::Int32Array{v}; }
  static std::vector<std::int32_t> In(nrbf::Value&& v) {
    auto& a = std::get<nrbf::Int32Array>(v);
    return a ? std::move(*a) : std::vector<std::int32_t>{};
  }
};
}  // namespace record_detail

// A member stored in the struct member of the same name.
template <class R, class T>
typename RecordCodec<R>::Member Field(std::string name, T R::*member) {
  using W = record_detail::Wire<T>;
  return {{std::move(name), W::kType, std::nullopt},
          [member](const R& r) { return W::Out(r.*member); },
          [member](R& r, nrbf::Value&& v) { r.*member = W::In(std::move(v)); }};
}

// A record kind's file and the rules its save and load apply around the mechanism.
// `R` has a constructor from the hub (the record a save writes) and a static Codec().
template <class R>
struct RecordFile {
  SaveFileLocation file;
  void (*beforeBuild)(GameManager&) = nullptr;      // a rule every write applies to the hub first
  void (*missingFileStep)(GameManager&) = nullptr;  // applied to the hub before a missing file is written
  bool logFound = false;                            // log "Save File Found" when the file exists
};

template <class R>
bool SaveRecord(GameManager& hub, const RecordFile<R>& f) {
  if (f.beforeBuild) f.beforeBuild(hub);
  return WriteSaveFile(hub, f.file, R::Codec().ToRecord(R(hub)), R::Codec().shape());
}

template <class R>
std::optional<R> LoadRecord(GameManager& hub, const RecordFile<R>& f) {
  const auto& codec = R::Codec();
  std::optional<nrbf::Record> record = ReadSaveFile(hub, f.file, codec.shape(), f.logFound, [&] {
    if (f.missingFileStep) f.missingFileStep(hub);
    return SaveRecord(hub, f);
  });
  if (!record) return std::nullopt;
  std::optional<R> out(std::in_place);
  codec.Fill(std::move(*record), *out);
  return out;
}

// Every file of the store, for the tools: where it lives and what it must hold.
struct SaveFileEntry {
  SaveFileLocation file;
  const RecordShape* shape;
};
const std::vector<SaveFileEntry>& SaveFileTable();

}  // namespace brakmoor
