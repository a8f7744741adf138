#pragma once

// Codec for the save-file format: a .NET Remoting Binary Format (MS-NRBF)
// stream holding one flat record object.
//
// Shape written and accepted:
//   SerializationHeaderRecord (version 1.0, RootId = the class record's id)
//   BinaryLibrary              (exactly one; we write id 2, name "Brakmoor")
//   ClassWithMembersAndTypes   (the root; we write id 1) with inline values:
//       bool / int32 / float32 members inline, array members as
//       MemberReference (we write ids 3, 4, ... in member order) or ObjectNull
//   ArraySinglePrimitive       (one per referenced array, any order)
//   MessageEnd
//
// Decode() treats its input as untrusted. Anything outside that shape, or
// inconsistent within it, yields no record and a short reason. Notable rules:
//   * Boolean bytes must be 0 or 1; anything else is rejected so a decoded
//     record always re-encodes to the bytes it came from (modulo ids/order).
//   * Member names must be unique within the class.
//   * Every MemberReference must resolve to exactly one array record of the
//     member's element type; every array record must be referenced exactly
//     once; object ids must be distinct. Library ids are a separate space.
//   * String-length prefixes may use non-minimal 7-bit groups (as .NET's own
//     reader allows) but must stay within 0..2^31-1. Strings are kept as raw
//     bytes; no UTF-8 validation is done.
//   * Bytes after MessageEnd are not read (the format's own reader stops
//     there too); the result says how many there were.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brakmoor::nrbf {

// Order matches the alternatives of Value.
enum class MemberType { Boolean, Int32, Single, BooleanArray, Int32Array };

using BooleanArray = std::optional<std::vector<bool>>;        // nullopt = null
using Int32Array = std::optional<std::vector<std::int32_t>>;  // nullopt = null
using Value = std::variant<bool, std::int32_t, float, BooleanArray, Int32Array>;

// A member's wire type follows from which alternative its value holds.
struct Member {
  std::string name;
  Value value;
};

struct Record {
  std::string className;        // without namespace, e.g. "PurchaseData"
  std::vector<Member> members;  // declaration order
};

inline constexpr std::string_view kLibraryName = "Brakmoor";

MemberType TypeOf(const Value& value);

// First member called `name`, or nullptr.
const Member* FindMember(const Record& record, std::string_view name);

// Equality that compares floats by bit pattern, so NaNs and -0.0 count.
bool Identical(const Record& a, const Record& b);

// Throws std::length_error if a name, member count or array length does not
// fit the format's 31-bit limits; otherwise always succeeds.
std::vector<std::uint8_t> Encode(const Record& record);

struct DecodeResult {
  std::optional<Record> record;  // set only when the whole stream is valid
  std::string error;             // empty on success
  std::size_t trailingBytes = 0;  // after the end of a valid stream, not read
};

DecodeResult Decode(std::span<const std::uint8_t> bytes);

}  // namespace brakmoor::nrbf
