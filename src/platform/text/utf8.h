#pragma once
// UTF-8 text into code points. A byte sequence that is not UTF-8 (a stray continuation byte,
// a cut or overlong sequence, a surrogate, past U+10FFFF) reads as U+FFFD, one per bad byte.

#include <string>
#include <string_view>
#include <vector>

namespace brakmoor {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);

}  // namespace brakmoor
