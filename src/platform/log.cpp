/*
 * Appends each line to a memory buffer and, while an echo stream is set, prints an escaped copy to
 * it. Both echo openers go through StopEcho first, so one stream is active at a time.
 */
#include "platform/log.h"

#include <algorithm>

namespace brakmoor {

Log::~Log() { StopEcho(); }

void Log::Write(LogLevel level, std::string_view text) {
  // Dropping the older half at once keeps trimming rare: at the default limit of 100000, the
  // oldest 50000 lines go.
  if (lines_.size() >= limit_) {
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() / 2));
  }
  lines_.push_back({level, std::string(text)});
  if (echo_) {
    // Only the echo is escaped; memory keeps the raw text, which Count compares whole.
    const std::string shown = EscapeControlCharacters(text);
    std::fprintf(echo_, "%s%s%s\n", prefix_.c_str(), level == LogLevel::Error ? "error: " : "", shown.c_str());
  }
}

std::string EscapeControlCharacters(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char b) { out.append("\\x").append(1, kDigits[b >> 4]).append(1, kDigits[b & 0xF]); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // UTF-8 puts C1 controls at C2 80 to C2 9F: C2 9B becomes \xc2\x9b, while C2 A9 passes
    // unchanged.
    const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F) {
      escape(b);
    } else if (c1) {
      escape(b), escape(static_cast<unsigned char>(text[++i]));
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

void Log::EchoToStderr(std::string prefix) {
  StopEcho();
  echo_ = stderr;
  prefix_ = std::move(prefix);
}

bool Log::EchoToFile(const std::string& path) {
  StopEcho();
  echo_ = std::fopen(path.c_str(), "a");
  ownsEcho_ = echo_ != nullptr;
  // Line by line, so that a reader of the file (or what is left of a killed run) sees each line at once.
  if (echo_) std::setvbuf(echo_, nullptr, _IOLBF, 0);
  prefix_.clear();
  return echo_ != nullptr;
}

void Log::StopEcho() {
  // Standard error is borrowed, so only a stream opened by EchoToFile is closed.
  if (ownsEcho_ && echo_) std::fclose(echo_);
  echo_ = nullptr;
  ownsEcho_ = false;
}

std::size_t Log::Count(std::string_view text) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace brakmoor
