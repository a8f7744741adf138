#pragma once

// Byte values shared by the nrbf writer and reader. Private to the codec.
#include <cstdint>

namespace brakmoor::nrbf::wire {

// Record type tags (first byte of every record).
inline constexpr std::uint8_t kRecHeader = 0x00;
inline constexpr std::uint8_t kRecClassWithMembersAndTypes = 0x05;
inline constexpr std::uint8_t kRecMemberReference = 0x09;
inline constexpr std::uint8_t kRecObjectNull = 0x0A;
inline constexpr std::uint8_t kRecMessageEnd = 0x0B;
inline constexpr std::uint8_t kRecBinaryLibrary = 0x0C;
inline constexpr std::uint8_t kRecArraySinglePrimitive = 0x0F;

// Tags 0x00..0x11 and 0x15..0x16 exist in the format; the rest are garbage.
inline constexpr bool IsKnownRecordType(std::uint8_t t) { return t <= 0x11 || t == 0x15 || t == 0x16; }

// Member binary types.
inline constexpr std::uint8_t kBinPrimitive = 0;
inline constexpr std::uint8_t kBinPrimitiveArray = 7;

// Primitive types.
inline constexpr std::uint8_t kPrimBoolean = 1;
inline constexpr std::uint8_t kPrimInt32 = 8;
inline constexpr std::uint8_t kPrimSingle = 11;

}  // namespace brakmoor::nrbf::wire
