/*
 * Turns a byte stream into a Record in one forward pass over a single cursor. Run reads the
 * header, library and class in fixed order, then the member types and the values. An array member
 * only leaves an ArrayRef at that point; the refs are sorted by id so that ReadArray can find the
 * member each later array record belongs to. A failing read stores its reason and returns false up
 * the chain, and Decode then drops the half-filled record.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/nrbf/nrbf.h"
#include "platform/nrbf/nrbf_wire.h"

namespace brakmoor::nrbf {

namespace {

// High nibble first, always two digits: 0x1f splits into 1 and 15, and 5 gives "0x05".
std::string Hex(std::uint8_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string("0x") + kDigits[v >> 4] + kDigits[v & 0xF];
}

std::string Quote(std::string_view s) {
  std::string out;  // built by appending: GCC 12 warns falsely on "literal" + string at -O3
  out.reserve(s.size() + 2);
  out.append(1, '\'').append(s).append(1, '\'');
  return out;
}

const char* PrimitiveName(std::uint8_t prim) {
  switch (prim) {
    case wire::kPrimBoolean:
      return "Boolean";
    case wire::kPrimInt32:
      return "Int32";
    case wire::kPrimSingle:
      return "Single";
    default:
      return "other";
  }
}

// Only used to find duplicate names quickly, so it mixes 8 bytes at a time
// rather than being a good general hash.
std::uint64_t NameHash(std::string_view s) {
  // The size goes into the seed because the tail is padded with zeros: "a" and "a" followed by a
  // zero byte have the same tail and differ only here.
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t chunk = 0;
    // Copied with memcpy because a name may start at any address in the input. The chunk depends
    // on the host's byte order, which is harmless as hashes are only compared within one run.
    std::memcpy(&chunk, s.data() + i, 8);
    h = (h ^ chunk) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  for (std::size_t k = i; k < s.size(); ++k) {
    // At most seven bytes are left: with 11 characters i is 8, and bytes 8 to 10 land at shifts 0,
    // 8 and 16. The inner cast to unsigned keeps bytes from 0x80 up from sign-extending over the
    // higher bits.
    tail |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[k])) << (8 * (k - i));
  }
  h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

// Arrays are resolved by id once the class record has been read.
struct ArrayRef {
  std::int32_t id;
  // Index into Record::members, equal to the member's position in the class.
  std::size_t member;
  // Set when an array record claims this entry. It exposes both a second record with the same id
  // and a reference that no record answered.
  bool filled;
};

// Every read is bounds-checked against the input; the first failure records
// a reason and makes every caller unwind. Sizes taken from the input are
// compared with the bytes actually left before anything is allocated.
class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Run(Record& rec);
  const std::string& error() const { return error_; }
  std::size_t remaining() const { return Remaining(); }

 private:
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }

  // Compares with what is left instead of adding to pos_, so a huge n cannot wrap around. The
  // cursor moves only after this check has passed, which keeps Remaining() from going below zero.
  bool Need(std::size_t n) {
    if (n > Remaining()) return Fail("truncated at byte " + std::to_string(pos_));
    return true;
  }

  bool U8(std::uint8_t& out) {
    if (!Need(1)) return false;
    out = bytes_[pos_++];
    return true;
  }

  // Assembles the value from little-endian bytes whatever the host's order: 2c 01 00 00 gives
  // 0x12c, or 300. On truncated input neither the cursor nor `out` changes.
  bool I32(std::int32_t& out) {
    if (!Need(4)) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    out = static_cast<std::int32_t>(u);
    return true;
  }

  bool Bool(bool& out) {
    // Taken before U8 moves the cursor, so that the message names the offending byte.
    const std::size_t at = pos_;
    std::uint8_t b = 0;
    if (!U8(b)) return false;
    if (b > 1) return Fail("invalid boolean " + Hex(b) + " at byte " + std::to_string(at));
    out = b == 1;
    return true;
  }

  // Length in 7-bit groups (at most five bytes, value at most 2^31-1),
  // then that many raw bytes.
  bool String(std::string_view& out) {
    const std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      std::uint8_t b = 0;
      if (!U8(b)) return false;
      // The fifth group is shifted by 28, which leaves room for three bits below the sign bit. The
      // limit also rules out a set continuation bit, so the loop ends here at the latest.
      if (i == 4 && b > 0x07) {
        return Fail("invalid string length at byte " + std::to_string(at));
      }
      // Low group first: bytes ac 02 give 0x2c + (2 << 7) = 44 + 256 = 300.
      length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (length > Remaining()) {
      return Fail("string length " + std::to_string(length) + " at byte " + std::to_string(at) +
                  " exceeds remaining input");
    }
    // The view points into the input and copies nothing, so it is valid only while the caller's
    // bytes are.
    out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool String(std::string& out) {
    std::string_view view;
    if (!String(view)) return false;
    out.assign(view);
    return true;
  }

  // Hands back the tag's own position as well, since Unexpected needs it after the cursor has
  // moved on.
  bool Tag(std::uint8_t& tag, std::size_t& at) {
    at = pos_;
    return U8(tag);
  }

  // Separates a byte that is no record type at all from a known type in the wrong place. Always
  // returns false, so callers can return it directly.
  bool Unexpected(std::uint8_t tag, std::size_t at, const char* expected) {
    if (!wire::IsKnownRecordType(tag)) {
      return Fail("unknown record type " + Hex(tag) + " at byte " + std::to_string(at));
    }
    return Fail("unexpected record type " + Hex(tag) + " at byte " + std::to_string(at) + ", expected " + expected);
  }

  bool ReadMemberTypes(std::span<const std::string_view> names, std::vector<MemberType>& types);
  bool ReadMemberValues(std::span<const std::string_view> names, std::span<const MemberType> types, Record& rec);
  bool ReadArray(Record& rec, std::int32_t classId);

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string error_;
  std::vector<ArrayRef> refs_;  // sorted by id once the class is read
};

bool Decoder::Run(Record& rec) {
  std::uint8_t tag = 0;
  std::size_t at = 0;

  if (!Tag(tag, at)) return false;
  if (tag != wire::kRecHeader) return Unexpected(tag, at, "stream header");
  std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
  // The || chain evaluates left to right, which is what reads the four fields in stream order.
  // headerId is consumed but not checked.
  if (!I32(rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
  if (major != 1 || minor != 0) {
    return Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
  }

  // The library name is whatever the writing side called its module; the
  // record content does not depend on it.
  if (!Tag(tag, at)) return false;
  if (tag != wire::kRecBinaryLibrary) return Unexpected(tag, at, "library");
  std::int32_t libraryId = 0;
  std::string_view libraryName;
  if (!I32(libraryId) || !String(libraryName)) return false;

  if (!Tag(tag, at)) return false;
  if (tag != wire::kRecClassWithMembersAndTypes) return Unexpected(tag, at, "class");
  std::int32_t classId = 0;
  if (!I32(classId)) return false;
  if (classId != rootId) {
    return Fail("root id " + std::to_string(rootId) + " does not match class id " + std::to_string(classId));
  }
  if (!String(rec.className)) return false;

  std::int32_t count = 0;
  if (!I32(count)) return false;
  if (count < 0) return Fail("negative member count " + std::to_string(count));
  // Each member costs at least a name-length byte, a type byte and a value byte.
  if (static_cast<std::size_t>(count) > Remaining() / 3) {
    return Fail("member count " + std::to_string(count) + " exceeds remaining input");
  }
  // Names stay views into the input until the values are read too.
  std::vector<std::string_view> names(static_cast<std::size_t>(count));
  for (std::string_view& name : names) {
    if (!String(name)) return false;
  }
  {
    // Sorting by hash first keeps this cheap for the long, shared-prefix
    // names saves use; colliding hashes fall back to comparing names.
    struct Key {
      std::uint64_t hash;
      std::string_view name;
    };
    std::vector<Key> keys;
    keys.reserve(names.size());
    for (std::string_view name : names) keys.push_back({NameHash(name), name});
    // Ordering by hash and then by name puts equal names side by side even when other names share
    // their hash, so comparing neighbours finds any duplicate.
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return a.hash != b.hash ? a.hash < b.hash : a.name < b.name; });
    const auto dup = std::adjacent_find(
        keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.hash == b.hash && a.name == b.name; });
    if (dup != keys.end()) return Fail("duplicate member name " + Quote(dup->name));
  }

  std::vector<MemberType> types;
  if (!ReadMemberTypes(names, types)) return false;

  std::int32_t classLibrary = 0;
  if (!I32(classLibrary)) return false;
  if (classLibrary != libraryId) {
    return Fail("class refers to undeclared library " + std::to_string(classLibrary));
  }

  if (!ReadMemberValues(names, types, rec)) return false;

  // Must come after the values, which fill refs_, and before the arrays, because ReadArray does a
  // binary search. Sorting also makes repeated ids neighbours for the check below.
  std::sort(refs_.begin(), refs_.end(), [](const ArrayRef& a, const ArrayRef& b) { return a.id < b.id; });
  const auto twice =
      std::adjacent_find(refs_.begin(), refs_.end(), [](const ArrayRef& a, const ArrayRef& b) { return a.id == b.id; });
  if (twice != refs_.end()) {
    return Fail("object " + std::to_string(twice->id) + " referenced by more than one member");
  }

  // Arrays are accepted in any order. The loop is bounded, since each successful ReadArray fills
  // one more entry of refs_ and a record without an unfilled entry fails.
  for (;;) {
    if (!Tag(tag, at)) return false;
    if (tag == wire::kRecMessageEnd) break;
    if (tag != wire::kRecArraySinglePrimitive) {
      return Unexpected(tag, at, "primitive array or end of stream");
    }
    if (!ReadArray(rec, classId)) return false;
  }

  // Without this check a member whose array never arrived would stay null and look just like one
  // stored as null.
  for (const ArrayRef& ref : refs_) {
    if (!ref.filled) {
      return Fail("member " + Quote(rec.members[ref.member].name) + " refers to missing object " +
                  std::to_string(ref.id));
    }
  }
  return true;
}

// Binary types, then one primitive-type byte per member.
bool Decoder::ReadMemberTypes(std::span<const std::string_view> names, std::vector<MemberType>& types) {
  const std::size_t n = names.size();
  if (!Need(n)) return false;
  // The two type blocks lie one after the other, n bytes each. This view keeps the first one
  // readable while the cursor walks through the second.
  const std::span<const std::uint8_t> binaryTypes = bytes_.subspan(pos_, n);
  pos_ += n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t bt = binaryTypes[i];
    if (bt != wire::kBinPrimitive && bt != wire::kBinPrimitiveArray) {
      return Fail("member " + Quote(names[i]) + " has unsupported binary type " + std::to_string(bt));
    }
  }
  if (!Need(n)) return false;
  types.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t prim = bytes_[pos_++];
    if (binaryTypes[i] == wire::kBinPrimitive) {
      switch (prim) {
        case wire::kPrimBoolean:
          types[i] = MemberType::Boolean;
          // Here `continue` moves on to the next member of the loop, while a `break` from the
          // switch falls through to the failure at the end of the body.
          continue;
        case wire::kPrimInt32:
          types[i] = MemberType::Int32;
          continue;
        case wire::kPrimSingle:
          types[i] = MemberType::Single;
          continue;
        default:
          break;
      }
    } else {
      switch (prim) {
        case wire::kPrimBoolean:
          types[i] = MemberType::BooleanArray;
          continue;
        case wire::kPrimInt32:
          types[i] = MemberType::Int32Array;
          continue;
        // Single ends up here as well: it is accepted as an inline value but not as an array
        // element.
        default:
          break;
      }
    }
    return Fail("member " + Quote(names[i]) + " has unsupported primitive type " + std::to_string(prim));
  }
  return true;
}

// Primitives are inline; arrays are null or a reference resolved later, and
// start out null here.
bool Decoder::ReadMemberValues(std::span<const std::string_view> names, std::span<const MemberType> types,
                               Record& rec) {
  // Members are appended in class order, one per name, so index i stays valid as the link from an
  // ArrayRef to its member.
  rec.members.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name(names[i]);
    switch (types[i]) {
      case MemberType::Boolean: {
        bool b = false;
        if (!Bool(b)) return false;
        rec.members.push_back(Member{std::move(name), b});
        break;
      }
      case MemberType::Int32: {
        std::int32_t x = 0;
        if (!I32(x)) return false;
        rec.members.push_back(Member{std::move(name), x});
        break;
      }
      case MemberType::Single: {
        std::int32_t bits = 0;
        if (!I32(bits)) return false;
        // Reinterprets the bits instead of converting the number, so -0.0 and NaN payloads are
        // kept.
        rec.members.push_back(Member{std::move(name), std::bit_cast<float>(bits)});
        break;
      }
      case MemberType::BooleanArray:
      case MemberType::Int32Array: {
        std::uint8_t tag = 0;
        std::size_t at = 0;
        if (!Tag(tag, at)) return false;
        if (tag == wire::kRecMemberReference) {
          std::int32_t id = 0;
          if (!I32(id)) return false;
          // Index i is the slot this member takes when it is pushed a few lines down.
          refs_.push_back({id, i, false});
        } else if (tag != wire::kRecObjectNull) {
          return Unexpected(tag, at, "member reference or null");
        }
        // Even a null array is stored under its own alternative of Value, because ReadArray and
        // TypeOf learn the element type from it.
        if (types[i] == MemberType::BooleanArray) {
          rec.members.push_back(Member{std::move(name), BooleanArray{}});
        } else {
          rec.members.push_back(Member{std::move(name), Int32Array{}});
        }
        break;
      }
    }
  }
  return true;
}

bool Decoder::ReadArray(Record& rec, std::int32_t classId) {
  std::int32_t id = 0, length = 0;
  std::uint8_t prim = 0;
  if (!I32(id) || !I32(length) || !U8(prim)) return false;
  const std::string idText = std::to_string(id);
  // The class already owns this id. A member that refers to it can therefore never be filled, and
  // Run reports its object as missing.
  if (id == classId) return Fail("duplicate object id " + idText);

  // lower_bound yields the first ref whose id is not smaller, which may be a different id or the
  // end, hence the test that follows. With refs 3 and 5, id 4 lands on 5 and is refused.
  const auto it =
      std::lower_bound(refs_.begin(), refs_.end(), id, [](const ArrayRef& r, std::int32_t key) { return r.id < key; });
  if (it == refs_.end() || it->id != id) {
    return Fail("array " + idText + " is not referenced by any member");
  }
  if (it->filled) return Fail("duplicate object id " + idText);
  it->filled = true;

  Member& m = rec.members[it->member];
  // The member still holds its null placeholder here, and that placeholder's alternative decides
  // which element type the array must have.
  const bool wantBool = TypeOf(m.value) == MemberType::BooleanArray;
  const std::uint8_t want = wantBool ? wire::kPrimBoolean : wire::kPrimInt32;
  if (prim != want) {
    return Fail("array " + idText + " holds " + PrimitiveName(prim) + " (" + std::to_string(prim) + ") but member " +
                Quote(m.name) + " needs " + PrimitiveName(want));
  }
  if (length < 0) return Fail("array " + idText + " has negative length");
  const std::size_t n = static_cast<std::size_t>(length);
  const std::size_t elementSize = wantBool ? 1 : 4;
  // Dividing avoids an overflow that n * elementSize could cause where size_t is 32 bits. With 11
  // bytes left, 11 / 4 = 2, so an Int32 array of length 3 is refused before anything is allocated.
  if (n > Remaining() / elementSize) {
    return Fail("array " + idText + " length " + std::to_string(n) + " exceeds remaining input");
  }

  if (wantBool) {
    // A length of 0 still produces an engaged, empty array, which is distinct from null.
    std::vector<bool> values(n);
    for (std::size_t k = 0; k < n; ++k) {
      // Read through a local because the elements of vector<bool> are proxies and cannot bind to
      // the bool& that Bool takes.
      bool b = false;
      if (!Bool(b)) return false;
      values[k] = b;
    }
    m.value = BooleanArray{std::move(values)};
  } else {
    std::vector<std::int32_t> values(n);
    for (std::int32_t& x : values) {
      if (!I32(x)) return false;
    }
    m.value = Int32Array{std::move(values)};
  }
  return true;
}

}  // namespace

// A record is handed out only after Run has succeeded. The cursor then stands just behind the end
// record, so remaining() is the count of trailing bytes; on failure that count stays 0.
DecodeResult Decode(std::span<const std::uint8_t> bytes) {
  Record rec;
  Decoder decoder(bytes);
  if (!decoder.Run(rec)) return {std::nullopt, decoder.error()};
  return {std::move(rec), {}, decoder.remaining()};
}

}  // namespace brakmoor::nrbf
