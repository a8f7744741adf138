/*
 * Checks a codec that turns a record, meaning a class name plus an ordered list of named typed
 * values, into a byte stream and back. The bytes come from three sources: Encode itself for round
 * trips, fixtures written as hex and compared in both directions, and a Stream builder whose
 * fields can be set to disagree with each other. Decode answers with an optional record, an error
 * text and a count of trailing bytes, and the rejection tests expect a failure to leave the record
 * empty and the text filled. Results are compared with Identical, so the checks hold down to float
 * bits and to null against empty arrays.
 */
#include "platform/nrbf/nrbf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using brakmoor::nrbf::BooleanArray;
using brakmoor::nrbf::Decode;
using brakmoor::nrbf::Encode;
using brakmoor::nrbf::FindMember;
using brakmoor::nrbf::Identical;
using brakmoor::nrbf::Int32Array;
using brakmoor::nrbf::Member;
using brakmoor::nrbf::Record;

using Bytes = std::vector<std::uint8_t>;

// "0c 02000000" -> {0x0c, 0x02, 0x00, 0x00, 0x00}; spaces are ignored.
Bytes Hex(std::string_view text) {
  // Takes lower-case digits only. A bad character records a failure without stopping the test, so
  // a 0 stands in and the remaining digits are still converted.
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    ADD_FAILURE() << "bad hex digit " << c;
    return 0;
  };
  Bytes out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // The two digits of a byte must stand together and come in whole pairs, because the second is
    // read without looking for a space or the end. "7f" gives 7 << 4 | 15 = 0x7f.
    out.push_back(static_cast<std::uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
    i += 2;
  }
  return out;
}

// Adds neither a length nor a terminator; callers write the length byte themselves or use Str().
Bytes Ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Builds a new vector from copies, which is why Build() can write b = Cat({b, ...}) with the
// target among its own inputs.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Sets the exact pattern, which a float literal cannot do for a NaN payload.
float FloatBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string Describe(const Record& r) {
  std::string s = r.className + " {";
  for (const Member& m : r.members) s += " " + m.name;
  return s + " }";
}

// ---------------------------------------------------------------------------
// Round trip

Record EveryMemberType() {
  // The array types tell null from empty: a default-made BooleanArray or Int32Array is null, while
  // one given an empty vector is present with no elements. The integers are spelled std::int32_t
  // so that the intended member type is chosen. Among the floats, 0x7fc12345 has the quiet bit set
  // and 0x12345 left as payload, 0x7f800001 has that bit clear, and 0x80000000 equals +0 under ==,
  // so a loss there shows only when bits are compared.
  return Record{
      "KitchenSink",
      {
          {"on", true},
          {"off", false},
          {"zero", std::int32_t{0}},
          {"lowest", std::numeric_limits<std::int32_t>::min()},
          {"highest", std::numeric_limits<std::int32_t>::max()},
          {"negZero", FloatBits(0x80000000u)},
          {"quietNanPayload", FloatBits(0x7fc12345u)},
          {"signallingNan", FloatBits(0x7f800001u)},
          {"denormal", FloatBits(0x00000001u)},
          {"infinity", FloatBits(0x7f800000u)},
          {"price", 2.75f},
          {"flags", BooleanArray{{true, false, true, true}}},
          {"noFlags", BooleanArray{std::vector<bool>{}}},
          {"nullFlags", BooleanArray{}},
          {"slots",
           Int32Array{{std::numeric_limits<std::int32_t>::min(), -1, 0, 7, std::numeric_limits<std::int32_t>::max()}}},
          {"noSlots", Int32Array{std::vector<std::int32_t>{}}},
          {"nullSlots", Int32Array{}},
      },
  };
}

TEST(NrbfRoundTrip, EveryMemberTypeSurvivesBitExactly) {
  const Record original = EveryMemberType();
  const auto decoded = Decode(Encode(original));
  // Has to be an ASSERT: it leaves the test before the empty optional would be dereferenced below.
  ASSERT_TRUE(decoded.record) << decoded.error;
  EXPECT_TRUE(decoded.error.empty());
  // Identical() compares floats by bit pattern, so NaN payloads and -0.0
  // count, and it checks each value's alternative (member type).
  EXPECT_TRUE(Identical(*decoded.record, original)) << Describe(*decoded.record);
}

// Tests the comparison that the other tests rely on; if it were lax, their round trips would pass
// without proving anything. With plain == on floats even the first check would fail, as a NaN is
// unequal to itself. Resetting b from a between the two changes makes each one count alone.
TEST(NrbfRoundTrip, IdenticalSeesFloatBitsAndNullVersusEmpty) {
  Record a{"R", {{"f", FloatBits(0x7fc00000u)}, {"v", Int32Array{}}}};
  Record b = a;
  EXPECT_TRUE(Identical(a, b));
  b.members[0].value = FloatBits(0x7fc00001u);  // a different NaN
  EXPECT_FALSE(Identical(a, b));
  b = a;
  b.members[1].value = Int32Array{std::vector<std::int32_t>{}};  // empty, not null
  EXPECT_FALSE(Identical(a, b));
}

// Class names of these lengths need 1, 2 and 3 length-prefix bytes.
TEST(NrbfRoundTrip, StringLengthPrefixUsesSevenBitGroups) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // The lengths sit on both sides of each boundary. Each prefix byte carries seven bits, lowest
  // group first, and its top bit says that another follows: 300 is 2 * 128 + 44, so it becomes
  // 0x2c | 0x80 = 0xac and then 0x02. 16384 is 128 * 128, so two empty groups with the top bit set
  // come before 01.
  const Case cases[] = {
      {0, Hex("00")},      {127, Hex("7f")},      {128, Hex("80 01")},
      {300, Hex("ac 02")}, {16383, Hex("ff 7f")}, {16384, Hex("80 80 01")},
  };
  // Header (17) + library (1 + 4 + 1 + 8) + class tag (1) + class id (4).
  constexpr std::size_t kClassNameAt = 36;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Record r{std::string(c.length, 'n'), {}};
    const Bytes bytes = Encode(r);
    // Keeps the iterator range taken below inside the vector when the output is too short.
    ASSERT_GE(bytes.size(), kClassNameAt + c.prefix.size());
    EXPECT_EQ(Bytes(bytes.begin() + kClassNameAt,
                    bytes.begin() + static_cast<std::ptrdiff_t>(kClassNameAt + c.prefix.size())),
              c.prefix);
    const auto decoded = Decode(bytes);
    ASSERT_TRUE(decoded.record) << decoded.error;
    EXPECT_EQ(decoded.record->className, r.className);
  }
}

// ---------------------------------------------------------------------------
// Byte-exact fixtures, written out by hand from the format description.

const Bytes kHeader = Hex("00 01000000 ffffffff 01000000 00000000");     // header: root 1, no headers, v1.0
// Tag 0c, the id as four bytes with the low one first, then the length 8 and the name.
const Bytes kLibrary = Cat({Hex("0c 02000000 08"), Ascii("Brakmoor")});  // library 2

// One value in two forms, so each entry serves both an encoding and a decoding test.
struct Fixture {
  const char* name;
  Record record;
  Bytes bytes;
};

// clang-format off
std::vector<Fixture> Fixtures() {
  // Member data is laid out in columns: all names, then all binary types, then all primitive
  // types, then the library id, and last the values in member order. Arrays are not stored inside
  // the class; the member holds a 09 reference and the array follows as a record of its own. Array
  // ids start at 3 because the class has 1 and the library 2. A null array is a single 0a in the
  // value's place and uses no id, so PurchaseData needs just object 3.
  return {
      {
          "ChapterSelection",
          Record{"ChapterSelection", {{"CampChap", std::int32_t{3}}}},
          Cat({
              kHeader,
              kLibrary,
              // class 1 "ChapterSelection", 1 member
              Hex("05 01000000 10"), Ascii("ChapterSelection"), Hex("01000000"),
              Hex("08"), Ascii("CampChap"),
              Hex("00"),           // binary type: Primitive
              Hex("08"),           // primitive type: Int32
              Hex("02000000"),     // library 2
              Hex("03000000"),     // CampChap = 3
              Hex("0b"),           // end
          }),
      },
      {
          "PlayerEquippedData",
          Record{"PlayerEquippedData",
                 {{"equippedWeapon", Int32Array{{0, 0, 0}}}, {"equippedAvatar", std::int32_t{0}}}},
          Cat({
              kHeader,
              kLibrary,
              // class 1 "PlayerEquippedData", 2 members
              Hex("05 01000000 12"), Ascii("PlayerEquippedData"), Hex("02000000"),
              Hex("0e"), Ascii("equippedWeapon"),
              Hex("0e"), Ascii("equippedAvatar"),
              Hex("07 00"),        // PrimitiveArray, Primitive
              Hex("08 08"),        // Int32, Int32
              Hex("02000000"),     // library 2
              Hex("09 03000000"),  // equippedWeapon -> object 3
              Hex("00000000"),     // equippedAvatar = 0
              // array 3: 3 x Int32
              Hex("0f 03000000 03000000 08 00000000 00000000 00000000"),
              Hex("0b"),           // end
          }),
      },
      {
          "PurchaseData",
          Record{"PurchaseData",
                 {{"owned", true}, {"price", 1.5f}, {"tiers", BooleanArray{{true, false}}}, {"bundles", Int32Array{}}}},
          Cat({
              kHeader,
              kLibrary,
              // class 1 "PurchaseData", 4 members
              Hex("05 01000000 0c"), Ascii("PurchaseData"), Hex("04000000"),
              Hex("05"), Ascii("owned"),
              Hex("05"), Ascii("price"),
              Hex("05"), Ascii("tiers"),
              Hex("07"), Ascii("bundles"),
              Hex("00 00 07 07"),  // Primitive, Primitive, PrimitiveArray, PrimitiveArray
              Hex("01 0b 01 08"),  // Boolean, Single, Boolean, Int32
              Hex("02000000"),     // library 2
              Hex("01"),           // owned = true
              Hex("0000c03f"),     // price = 1.5f
              Hex("09 03000000"),  // tiers -> object 3
              Hex("0a"),           // bundles = null
              // array 3: 2 x Boolean
              Hex("0f 03000000 02000000 01 01 00"),
              Hex("0b"),           // end
          }),
      },
  };
}
// clang-format on

TEST(NrbfFixtures, EncodeMatchesHandWrittenBytes) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Encode(f.record), f.bytes);
  }
}

TEST(NrbfFixtures, DecodeHandWrittenBytes) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const auto decoded = Decode(f.bytes);
    ASSERT_TRUE(decoded.record) << decoded.error;
    EXPECT_TRUE(Identical(*decoded.record, f.record)) << Describe(*decoded.record);
  }
}

// ---------------------------------------------------------------------------
// Streams built field by field, so tests can produce what our writer never
// would: other ids and orders, and hostile values.

void PutI32(Bytes& out, std::int32_t v) {
  // Shifting an unsigned copy gives the same bytes on any host, low byte first: 42 becomes 2a 00
  // 00 00 and -1 becomes ff ff ff ff.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

Bytes I32(std::int32_t v) {
  Bytes b;
  PutI32(b, v);
  return b;
}

// Below 128 the length is its own one-byte prefix. Tests that need a longer or malformed prefix
// put raw bytes in Stream::className instead of calling this.
Bytes Str(std::string_view s) {  // names here are all shorter than 128 bytes
  return Cat({Bytes{static_cast<std::uint8_t>(s.size())}, Ascii(s)});
}

// The value of a member whose array is stored elsewhere in the stream, matched by this id.
Bytes Ref(std::int32_t id) { return Cat({Hex("09"), I32(id)}); }

constexpr std::uint8_t kPrimitive = 0, kPrimitiveArray = 7;
constexpr std::uint8_t kBoolean = 1, kInt32 = 8, kSingle = 11;

// Nothing ties the declared types to the value bytes, so a test can change one and leave the
// other. The value is written raw: a primitive's bytes, a Ref(), or 0a for null.
struct WireMember {
  std::string name;
  std::uint8_t binaryType;
  std::uint8_t primitiveType;
  Bytes value;
};

// The length is kept apart from the values so that it can claim more elements than follow, or a
// negative number.
struct WireArray {
  std::int32_t id;
  std::int32_t length;
  std::uint8_t primitiveType;
  Bytes values;
};

// The defaults agree with each other, and two pairs must stay equal for a valid stream: rootId
// with classId, and libraryId with classLibrary. className is held as bytes that already include
// the length prefix, unlike libraryName, so that the prefix itself can be broken.
struct Stream {
  std::uint8_t firstTag = 0x00;
  std::int32_t rootId = 1;
  std::int32_t major = 1, minor = 0;
  bool withLibrary = true;
  std::int32_t libraryId = 2;
  std::string libraryName = "Brakmoor";
  std::int32_t classId = 1;
  Bytes className = Str("Loadout");
  std::optional<std::int32_t> memberCount;  // default: members.size()
  std::int32_t classLibrary = 2;
  std::vector<WireMember> members;
  std::vector<WireArray> arrays;
  Bytes beforeEnd;
  Bytes afterEnd;

  // Writes the fields in stream order and validates nothing. It is const and starts from a new
  // buffer, so one Stream can be built repeatedly.
  Bytes Build() const {
    Bytes b{firstTag};
    for (std::int32_t v : {rootId, -1, major, minor}) PutI32(b, v);
    if (withLibrary) b = Cat({b, Hex("0c"), I32(libraryId), Str(libraryName)});
    b = Cat(
        {b, Hex("05"), I32(classId), className, I32(memberCount.value_or(static_cast<std::int32_t>(members.size())))});
    // Three passes are needed because names and the two kinds of type are separate columns;
    // writing each member whole would put the type bytes between the names.
    for (const auto& m : members) b = Cat({b, Str(m.name)});
    for (const auto& m : members) b.push_back(m.binaryType);
    for (const auto& m : members) b.push_back(m.primitiveType);
    PutI32(b, classLibrary);
    for (const auto& m : members) b = Cat({b, m.value});
    for (const auto& a : arrays) {
      b = Cat({b, Hex("0f"), I32(a.id), I32(a.length), Bytes{a.primitiveType}, a.values});
    }
    return Cat({b, beforeEnd, Hex("0b"), afterEnd});
  }
};

// A valid stream using two arrays; the hostile cases each break one thing.
Stream BaseStream() {
  // The rejection cases address these entries by index: members 0 to 3 are flag, count, slots and
  // marks, and arrays 0 and 1 belong to slots and marks. Inserting or reordering entries changes
  // what those cases break.
  Stream s;
  s.members = {
      {"flag", kPrimitive, kBoolean, Hex("01")},
      {"count", kPrimitive, kInt32, I32(42)},
      {"slots", kPrimitiveArray, kInt32, Ref(3)},
      {"marks", kPrimitiveArray, kBoolean, Ref(4)},
  };
  s.arrays = {
      {3, 2, kInt32, Cat({I32(1), I32(2)})},
      {4, 1, kBoolean, Hex("01")},
  };
  return s;
}

// What BaseStream() must decode to; keep the two in step.
const Record kBaseRecord{
    "Loadout",
    {{"flag", true}, {"count", std::int32_t{42}}, {"slots", Int32Array{{1, 2}}}, {"marks", BooleanArray{{true}}}}};

// Gives the rejection cases their meaning: a mutated stream can blame its one change only if the
// unchanged stream is accepted.
TEST(NrbfForeignStreams, BaseStreamDecodes) {
  const auto decoded = Decode(BaseStream().Build());
  ASSERT_TRUE(decoded.record) << decoded.error;
  EXPECT_TRUE(Identical(*decoded.record, kBaseRecord));
}

TEST(NrbfForeignStreams, OtherLibraryIdsAndArrayOrderDecode) {
  // Moves the linked ids together, 17 for root and class and 40 for the library, so the stream
  // stays valid. Arrays are found by id and not by position, and an id may be negative, as -5
  // shows.
  Stream s;
  s.rootId = 17;
  s.classId = 17;
  s.libraryId = 40;
  s.classLibrary = 40;
  s.libraryName = "Other.Module, Version=2.1.0.0, Culture=neutral";
  s.className = Str("PlayerEquippedData");
  s.members = {
      {"equippedWeapon", kPrimitiveArray, kInt32, Ref(900)}, {"unlocked", kPrimitiveArray, kBoolean, Ref(-5)},
      {"missing", kPrimitiveArray, kInt32, Hex("0a")},  // null
      {"speed", kPrimitive, kSingle, Hex("0000803f")},  // 1.0f
      {"equippedAvatar", kPrimitive, kInt32, I32(6)},
  };
  s.arrays = {
      // reverse of member order
      {-5, 3, kBoolean, Hex("00 01 00")},
      {900, 3, kInt32, Cat({I32(4), I32(-1), I32(0)})},
  };
  const auto decoded = Decode(s.Build());
  ASSERT_TRUE(decoded.record) << decoded.error;
  const Record expected{"PlayerEquippedData",
                        {{"equippedWeapon", Int32Array{{4, -1, 0}}},
                         {"unlocked", BooleanArray{{false, true, false}}},
                         {"missing", Int32Array{}},
                         {"speed", 1.0f},
                         {"equippedAvatar", std::int32_t{6}}}};
  EXPECT_TRUE(Identical(*decoded.record, expected)) << Describe(*decoded.record);
  const Member* avatar = FindMember(*decoded.record, "equippedAvatar");
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(std::get<std::int32_t>(avatar->value), 6);
  // Re-encoding normalises to our own ids and layout.
  EXPECT_EQ(Encode(*decoded.record), Encode(expected));
}

TEST(NrbfForeignStreams, BytesAfterTheEndAreCountedAndNotRead) {
  // The second tail is a complete stream of its own. Decoding must stop at the first end record,
  // neither failing on the extra bytes nor merging them into the result.
  for (const Bytes& after : {Hex("00"), BaseStream().Build()}) {
    Stream s = BaseStream();
    s.afterEnd = after;
    const auto decoded = Decode(s.Build());
    ASSERT_TRUE(decoded.record) << decoded.error;
    EXPECT_TRUE(Identical(*decoded.record, kBaseRecord));
    EXPECT_EQ(decoded.trailingBytes, after.size());
  }
  EXPECT_EQ(Decode(BaseStream().Build()).trailingBytes, 0u);
}

// ---------------------------------------------------------------------------
// Rejection

TEST(NrbfReject, EveryTruncationYieldsNoRecord) {
  const Bytes full = Encode(EveryMemberType());
  // Runs from the empty input to the stream without its last byte. That last case lacks only the
  // 0b end record, so complete member data without an end is still refused.
  for (std::size_t n = 0; n < full.size(); ++n) {
    const auto decoded = Decode(std::span(full.data(), n));
    ASSERT_FALSE(decoded.record) << "prefix of " << n << " bytes decoded";
    EXPECT_FALSE(decoded.error.empty()) << n;
  }
}

TEST(NrbfReject, HostileStreams) {
  struct Case {
    const char* name;
    std::function<void(Stream&)> mutate;
    const char* reason;  // expected part of the error
  };
  // Three cases differ just in the length prefix. ff ff ff ff 07 is four groups of ones plus 7 <<
  // 28, or 2147483647: a legal length, refused because the input is shorter. Ending in 0f instead
  // gives 4294967295, which does not fit in 31 bits. In 80 80 80 80 80 00 the fifth byte still
  // announces another one. The reasons also separate "unknown" record types from "unexpected"
  // ones, which are recognised but not allowed at that place.
  const Case cases[] = {
      {"not a stream header", [](Stream& s) { s.firstTag = 0x0c; }, "expected stream header"},
      {"format version 2.0", [](Stream& s) { s.major = 2; }, "unsupported format version 2.0"},
      {"no library record", [](Stream& s) { s.withLibrary = false; }, "expected library"},
      {"root id is not the class", [](Stream& s) { s.rootId = 9; }, "root id 9"},
      {"class names an undeclared library", [](Stream& s) { s.classLibrary = 3; }, "undeclared library 3"},
      {"string length past the input", [](Stream& s) { s.className = Hex("ff ff ff ff 07"); },
       "exceeds remaining input"},
      {"string length over 31 bits", [](Stream& s) { s.className = Hex("ff ff ff ff 0f"); }, "invalid string length"},
      {"string length prefix never ends", [](Stream& s) { s.className = Hex("80 80 80 80 80 00"); },
       "invalid string length"},
      {"negative member count", [](Stream& s) { s.memberCount = -1; }, "negative member count"},
      {"member count past the input", [](Stream& s) { s.memberCount = 0x7fffffff; }, "member count 2147483647 exceeds"},
      {"duplicate member names", [](Stream& s) { s.members[1].name = "flag"; }, "duplicate member name 'flag'"},
      {"string member", [](Stream& s) { s.members[1].binaryType = 1; }, "'count' has unsupported binary type 1"},
      {"class-typed member", [](Stream& s) { s.members[1].binaryType = 4; }, "unsupported binary type 4"},
      {"double member", [](Stream& s) { s.members[1].primitiveType = 6; }, "'count' has unsupported primitive type 6"},
      {"single array member", [](Stream& s) { s.members[2].primitiveType = kSingle; },
       "'slots' has unsupported primitive type 11"},
      {"boolean byte 2", [](Stream& s) { s.members[0].value = Hex("02"); }, "invalid boolean 0x02"},
      {"boolean byte 2 inside array", [](Stream& s) { s.arrays[1].values = Hex("02"); }, "invalid boolean 0x02"},
      {"array member holds typed primitive",
       [](Stream& s) {
         s.members[2].value = Cat({Hex("08 08"), I32(1)});
       },
       "unexpected record type 0x08"},
      {"array member holds unknown record", [](Stream& s) { s.members[2].value = Hex("63"); },
       "unknown record type 0x63"},
      {"reference with no array", [](Stream& s) { s.arrays.pop_back(); }, "'marks' refers to missing object 4"},
      {"array referenced twice", [](Stream& s) { s.members[3].value = Ref(3); },
       "object 3 referenced by more than one member"},
      {"array id repeated", [](Stream& s) { s.arrays[1].id = 3; }, "duplicate object id 3"},
      {"array reuses the class id", [](Stream& s) { s.arrays[0].id = 1; }, "duplicate object id 1"},
      {"array nobody references",
       [](Stream& s) {
         // Empty, correctly typed and with an unused id, so the missing reference is all that is
         // wrong with it.
         s.arrays.push_back({8, 0, kInt32, {}});
       },
       "array 8 is not referenced"},
      {"array of the wrong element type", [](Stream& s) { s.arrays[0].primitiveType = kBoolean; },
       "array 3 holds Boolean"},
      {"array of doubles", [](Stream& s) { s.arrays[0].primitiveType = 6; }, "array 3 holds other (6)"},
      {"negative array length", [](Stream& s) { s.arrays[0].length = -2; }, "negative length"},
      {"array length past the input", [](Stream& s) { s.arrays[0].length = 0x40000000; },
       "array 3 length 1073741824 exceeds remaining input"},
      {"unknown record before end", [](Stream& s) { s.beforeEnd = Hex("2a"); }, "unknown record type 0x2a"},
      {"string object before end",
       [](Stream& s) {
         s.beforeEnd = Cat({Hex("06"), I32(5), Str("x")});
       },
       "unexpected record type 0x06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stream for each case keeps one mutation from reaching the next.
    Stream s = BaseStream();
    c.mutate(s);
    const auto decoded = Decode(s.Build());
    EXPECT_FALSE(decoded.record);
    EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << "error: " << decoded.error;
  }
}

TEST(NrbfReject, TruncationReportsWhereInputEnded) {
  const Bytes full = Fixtures()[0].bytes;
  // Dropping three bytes removes the end record and half of the four-byte value. The error gives
  // the start of the value that could not be read, not the place where the bytes stop: the full
  // stream is 77 bytes, 74 are passed in, and byte 72 is reported.
  const auto decoded = Decode(std::span(full.data(), full.size() - 3));
  EXPECT_FALSE(decoded.record);
  // The CampChap value starts 5 bytes before the end of the full stream.
  EXPECT_EQ(decoded.error, "truncated at byte " + std::to_string(full.size() - 5));
}

// Random damage must never crash or hang; whatever still decodes must be a
// record that survives its own round trip.
TEST(NrbfReject, RandomByteFlipsAreHandled) {
  const Bytes base = Encode(EveryMemberType());
  // The fixed seed repeats the same damage on every run with a given standard library, so the
  // iteration number in a failure message leads back to its input.
  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<std::size_t> where(0, base.size() - 1);
  std::uniform_int_distribution<int> flips(1, 4), bit(0, 7);
  for (int iteration = 0; iteration < 5000; ++iteration) {
    Bytes damaged = base;
    // The count is drawn once, when the loop starts. Flips may land on the same bit and cancel
    // out.
    for (int k = flips(rng); k > 0; --k) {
      damaged[where(rng)] ^= static_cast<std::uint8_t>(1u << bit(rng));
    }
    const auto decoded = Decode(damaged);
    if (!decoded.record) {
      ASSERT_FALSE(decoded.error.empty());
      continue;
    }
    // Compares with the damaged record and not with the original, since a flip inside a name or a
    // number can leave a valid stream that holds other content.
    const auto again = Decode(Encode(*decoded.record));
    ASSERT_TRUE(again.record) << again.error;
    ASSERT_TRUE(Identical(*again.record, *decoded.record)) << iteration;
  }
}

}  // namespace
