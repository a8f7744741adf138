/*
 * Serialises a Record to the nrbf byte layout, with helpers to look up members and compare
 * records. Encode drives a Writer once from front to back: stream header, library record, one
 * class record with its names, types and values, then the arrays those values refer to, and the
 * end marker. Array values are mere references inside the class record, so the two loops over the
 * members have to hand out ids in the same order. A string, count or array too long for a signed
 * 32-bit length throws std::length_error and no bytes are returned.
 */
#include <bit>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "platform/nrbf/nrbf.h"
#include "platform/nrbf/nrbf_wire.h"

namespace brakmoor::nrbf {

// The variant's index is the type, so MemberType's enumerators must stay in the order of Value's
// alternatives.
MemberType TypeOf(const Value& value) { return static_cast<MemberType>(value.index()); }

// The first match wins when names repeat; the pointer goes stale if record.members is resized.
const Member* FindMember(const Record& record, std::string_view name) {
  for (const Member& m : record.members) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

namespace {

bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  // Floats are compared by their bits: a NaN equals the same NaN and 0.0f differs from -0.0f, just
  // as their encoded bytes do.
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(v); }

  void I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Low byte first whatever the host's byte order: 258 goes out as 02 01 00 00, and -1 as four
    // FF bytes.
    for (int shift = 0; shift < 32; shift += 8) {
      out_.push_back(static_cast<std::uint8_t>(u >> shift));
    }
  }

  // Counts and lengths: must fit a non-negative int32.
  void Count(std::size_t n, const char* what) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw std::length_error(std::string("nrbf: ") + what + " too large");
    }
    I32(static_cast<std::int32_t>(n));
  }

  // Byte length in 7-bit groups, low group first, high bit = "more".
  void String(std::string_view s) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw std::length_error("nrbf: string too long");
    }
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      // The cast keeps the low eight bits and the OR sets the "more" bit: length 300 writes AC,
      // leaves 2, and ends with 02.
      out_.push_back(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }

  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

constexpr std::int32_t kClassId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstArrayId = 3;

struct MemberWire {
  std::uint8_t binaryType;
  std::uint8_t primitiveType;
};

MemberWire WireOf(MemberType t) {
  switch (t) {
    case MemberType::Boolean:
      return {wire::kBinPrimitive, wire::kPrimBoolean};
    case MemberType::Int32:
      return {wire::kBinPrimitive, wire::kPrimInt32};
    case MemberType::Single:
      return {wire::kBinPrimitive, wire::kPrimSingle};
    case MemberType::BooleanArray:
      return {wire::kBinPrimitiveArray, wire::kPrimBoolean};
    case MemberType::Int32Array:
      return {wire::kBinPrimitiveArray, wire::kPrimInt32};
  }
  return {wire::kBinPrimitive, wire::kPrimBoolean};  // unreachable
}

}  // namespace

bool Identical(const Record& a, const Record& b) {
  if (a.className != b.className || a.members.size() != b.members.size()) return false;
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    if (a.members[i].name != b.members[i].name) return false;
    if (!SameValue(a.members[i].value, b.members[i].value)) return false;
  }
  return true;
}

std::vector<std::uint8_t> Encode(const Record& record) {
  Writer w;

  w.U8(wire::kRecHeader);
  w.I32(kClassId);  // root object
  w.I32(-1);        // no header objects
  w.I32(1);         // major version
  w.I32(0);         // minor version

  w.U8(wire::kRecBinaryLibrary);
  w.I32(kLibraryId);
  w.String(kLibraryName);

  w.U8(wire::kRecClassWithMembersAndTypes);
  w.I32(kClassId);
  w.String(record.className);
  w.Count(record.members.size(), "member count");
  // Names, binary types and primitive types are three separate runs in member order, not one
  // triple per member.
  for (const Member& m : record.members) w.String(m.name);
  for (const Member& m : record.members) w.U8(WireOf(TypeOf(m.value)).binaryType);
  // Both primitive and primitive-array members carry one type byte.
  for (const Member& m : record.members) w.U8(WireOf(TypeOf(m.value)).primitiveType);
  w.I32(kLibraryId);

  // Member values; arrays become references numbered in member order.
  std::int32_t nextId = kFirstArrayId;
  for (const Member& m : record.members) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            w.U8(v ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            w.I32(v);
          } else if constexpr (std::is_same_v<T, float>) {
            w.I32(std::bit_cast<std::int32_t>(v));
          } else if (v) {
            // A null array takes no id: for an array, a null and another array the members hold 3,
            // a null record and 4.
            w.U8(wire::kRecMemberReference);
            w.I32(nextId++);
          } else {
            w.U8(wire::kRecObjectNull);
          }
        },
        m.value);
  }

  // The referenced arrays, same order and ids as above.
  std::int32_t arrayId = kFirstArrayId;
  for (const Member& m : record.members) {
    // The null test has to match the one above; numbering a null array here would shift the ids of
    // those after it.
    if (const auto* bools = std::get_if<BooleanArray>(&m.value); bools && *bools) {
      w.U8(wire::kRecArraySinglePrimitive);
      w.I32(arrayId++);
      w.Count((*bools)->size(), "array length");
      w.U8(wire::kPrimBoolean);
      for (bool b : **bools) w.U8(b ? 1 : 0);
    } else if (const auto* ints = std::get_if<Int32Array>(&m.value); ints && *ints) {
      w.U8(wire::kRecArraySinglePrimitive);
      w.I32(arrayId++);
      w.Count((*ints)->size(), "array length");
      w.U8(wire::kPrimInt32);
      for (std::int32_t v : **ints) w.I32(v);
    }
  }

  w.U8(wire::kRecMessageEnd);
  return w.Take();
}

}  // namespace brakmoor::nrbf
