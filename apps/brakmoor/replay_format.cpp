/*
 * Turns a replay into bytes and back: a header with the run's settings and data files, then one
 * record per frame, with checksum records between them and an optional end record. Frames are
 * delta-coded against each pointer's last position, so they must be written and read from the
 * first on, in order, with the encoder and Decode following the same positions. Decode reads
 * through a Reader whose first error sticks, which lets it make several reads before it tests for
 * failure. Writer puts the same records into a file one at a time, while Encode builds them all in
 * memory.
 */
#include "replay_format.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

namespace brakmoor::replay {
namespace {

// A record's first byte. A frame with 1 to 15 inputs says its count in its tag; with more,
// the count follows `kInputFrame`.
enum Tag : std::uint8_t { kQuietFrame = 0, kCheck = 2, kEnd = 3, kInputFrame = 0x10, kLastInputTag = 0x1f };

// How an input's coordinate is kept: as the pointer's last one (most frames of a held
// control), as a whole number (taps on a control's centre) or as the float's own bits.
enum Coord : std::uint8_t { kSame = 0, kWhole = 1, kBits = 2 };
// Below 2^24 a float holds every whole number exactly, so the trip through an integer and back
// gives the same float.
constexpr float kWholeLimit = 1 << 24;

// The last position of each pointer, as the writer and the reader both follow it.
using LastPositions = std::map<std::int32_t, std::pair<float, float>>;

// The fixed-size numbers are written low byte first by shifting, so the file does not depend on
// the machine's byte order.
void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xac
// 0x02, and values below 128 take one byte.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
void PutFloat(std::string& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}
void PutChecksum(std::string& out, const Checksum& c) {
  for (std::uint32_t part : c.parts) PutU32(out, part);
}

// Reads the file front to back; the first failure stops every later read and keeps its
// message with the offset it happened at.
class Reader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  bool ok() const { return error_.empty(); }
  bool atEnd() const { return at_ == bytes_.size(); }
  std::size_t offset() const { return at_; }
  const std::string& error() const { return error_; }

  // Returns false in every case, so a read can fail and return in one statement. A later failure
  // does not replace the first message.
  bool Fail(const std::string& what) {
    if (ok()) error_ = what + " at byte " + std::to_string(at_);
    return false;
  }
  // The bytes left are compared with n, rather than at_ + n with the size, so a huge n cannot wrap
  // around. On failure neither the target nor the offset changes, which is why the callers below
  // start from zeroed values.
  bool Raw(void* to, std::size_t n, const char* what) {
    if (!ok()) return false;
    if (bytes_.size() - at_ < n) return Fail(std::string("the file is cut short in ") + what);
    std::memcpy(to, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  std::uint8_t U8(const char* what) {
    std::uint8_t v = 0;
    Raw(&v, 1, what);
    return v;
  }
  std::uint16_t U16(const char* what) {
    std::uint8_t b[2] = {};
    Raw(b, 2, what);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t U32(const char* what) {
    std::uint8_t b[4] = {};
    Raw(b, 4, what);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  std::uint64_t U64(const char* what) {
    // The low half is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation.
    const std::uint64_t low = U32(what);
    return low | std::uint64_t{U32(what)} << 32;
  }
  std::uint64_t Varint(const char* what) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = U8(what);
      if (!ok()) return 0;
      // The tenth byte starts at bit 63 and has room for one bit only. Anything above 1 would
      // overflow or ask for an eleventh byte.
      if (shift == 63 && b > 1) break;
      v |= std::uint64_t{b & 0x7fu} << shift;
      if (!(b & 0x80)) return v;
    }
    Fail(std::string("an over-long number in ") + what);
    return 0;
  }
  float Float(const char* what) {
    const std::uint32_t bits = U32(what);
    float f;
    std::memcpy(&f, &bits, 4);
    // NaN and the infinities are refused here, so no decoded position or wheel turn can be one.
    if (ok() && !std::isfinite(f)) Fail(std::string("a value that is not a number in ") + what);
    return f;
  }
  std::string Bytes(std::size_t n, std::size_t limit, const char* what) {
    if (!ok()) return {};
    // The limit is tested before the string is made, so a false length in the file cannot ask for
    // a large allocation. After an earlier failure the length arrives as 0 and the result is
    // empty.
    if (n > limit) {
      Fail(std::string(what) + " of " + std::to_string(n) + " bytes (at most " + std::to_string(limit) + ")");
      return {};
    }
    if (bytes_.size() - at_ < n) {
      Fail(std::string("the file is cut short in ") + what);
      return {};
    }
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  Checksum Sum(const char* what) {
    Checksum c;
    for (std::uint32_t& part : c.parts) part = U32(what);
    return c;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  std::string error_;
};

// A data folder path the replay may write: relative, '/'-separated, no empty, "." or ".."
// part, no byte below a space.
bool SafeDataPath(const std::string& path) {
  // A slash at either end would make an empty first or last part. In the loop "a/../b" fails at
  // its second part and "a//b" at the empty one.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  // Backslash and the delete character are refused along with the control characters.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  return true;
}

}  // namespace

const char* PartName(int part) {
  static constexpr const char* kNames[Checksum::kParts] = {"positions", "health", "ammunition", "state hub"};
  return part >= 0 && part < Checksum::kParts ? kNames[part] : "?";
}

// Writes the fields in the order Decode reads them, each string and file after its length. The
// lengths are cast to 16 bits for the version and the paths and to 32 for the rest, so the caller
// must keep them within those and within the limits Decode applies.
std::string EncodeHeader(const Header& h) {
  std::string out(kMagic, sizeof kMagic);
  PutU16(out, kFormat);
  PutU16(out, static_cast<std::uint16_t>(h.gameVersion.size()));
  out += h.gameVersion;
  PutU64(out, h.seed);
  PutU16(out, h.fps);
  // Bit 0 is offline and bit 1 fetchFails, so both together give 3, the highest value Decode
  // takes.
  out += static_cast<char>((h.offline ? 1 : 0) | (h.fetchFails ? 2 : 0));
  PutU32(out, static_cast<std::uint32_t>(h.remoteConfig.size()));
  out += h.remoteConfig;
  PutU32(out, static_cast<std::uint32_t>(h.files.size()));
  for (const DataFile& f : h.files) {
    PutU16(out, static_cast<std::uint16_t>(f.path.size()));
    out += f.path;
    PutU32(out, static_cast<std::uint32_t>(f.bytes.size()));
    out += f.bytes;
  }
  return out;
}

namespace {

// Picks the shortest form that gives back exactly the same float. Bits are compared, not values,
// so 0 and -0 count as different, and -0 goes to kBits because an integer would lose its sign.
// After a last value of 0, 640 is kept whole and 640.5 as bits.
Coord CoordOf(float v, float last) {
  std::uint32_t a, b;
  std::memcpy(&a, &v, 4);
  std::memcpy(&b, &last, 4);
  if (a == b) return kSame;
  if (v == std::trunc(v) && std::fabs(v) < kWholeLimit && !(v == 0 && std::signbit(v))) return kWhole;
  return kBits;
}

// A whole number is zigzag-coded so that small negatives stay short as well: -3 becomes 5, and 640
// becomes 1280, two bytes. kSame writes nothing, as the input's head byte already says it.
void PutCoord(std::string& out, Coord c, float v) {
  if (c == kWhole) {
    const auto i = static_cast<std::int32_t>(v);
    PutVarint(out, (static_cast<std::uint32_t>(i) << 1) ^ static_cast<std::uint32_t>(i >> 31));
  } else if (c == kBits) {
    PutFloat(out, v);
  }
}

}  // namespace

// Changes the encoder's last positions, so each frame must pass through the same encoder once and
// in order.
std::string FrameEncoder::Encode(const std::vector<InputEvent>& inputs) {
  std::string out;
  if (inputs.empty()) {
    out += static_cast<char>(kQuietFrame);
    return out;
  }
  // Three inputs give the tag 0x13 and fifteen give 0x1f. Sixteen give 0x10 followed by the count.
  if (inputs.size() <= kLastInputTag - kInputFrame) {
    out += static_cast<char>(kInputFrame + inputs.size());
  } else {
    out += static_cast<char>(kInputFrame);
    PutVarint(out, inputs.size());
  }
  for (const InputEvent& e : inputs) {
    auto& last = last_[e.id];
    const Coord cx = CoordOf(e.x, last.first), cy = CoordOf(e.y, last.second);
    last = {e.x, e.y};
    // Bits 0 and 1 hold the kind, 2 and 3 the form of x, 4 and 5 the form of y. Kind 1 with x
    // unchanged and y whole gives 1 | 0 | 16 = 17.
    out += static_cast<char>(static_cast<std::uint8_t>(e.kind) | cx << 2 | cy << 4);
    const std::uint32_t id = static_cast<std::uint32_t>(e.id);
    PutVarint(out, (id << 1) ^ static_cast<std::uint32_t>(e.id >> 31));
    PutCoord(out, cx, e.x);
    PutCoord(out, cy, e.y);
    if (e.kind == InputEvent::Kind::Wheel) PutFloat(out, e.notches);
  }
  return out;
}

// The frame is the number of frames written before this record; Decode refuses any other.
std::string EncodeCheck(const Check& c) {
  std::string out(1, static_cast<char>(kCheck));
  PutVarint(out, c.frame);
  PutChecksum(out, c.sum);
  return out;
}

std::string EncodeEnd(const Check& c) {
  std::string out(1, static_cast<char>(kEnd));
  PutVarint(out, c.frame);
  PutChecksum(out, c.sum);
  return out;
}

std::string Encode(const Replay& r) {
  std::string out = EncodeHeader(r.header);
  FrameEncoder frames;
  std::size_t check = 0;
  // Runs one step past the last frame so that checks made after it are written too. With two
  // frames and checks at 0 and 2 the order is check, frame, frame, check. The checks must be
  // sorted by frame, since one that is passed over holds back those after it.
  for (std::size_t i = 0; i <= r.frames.size(); ++i) {
    for (; check < r.checks.size() && r.checks[check].frame == i; ++check) out += EncodeCheck(r.checks[check]);
    if (i < r.frames.size()) out += frames.Encode(r.frames[i]);
  }
  if (r.end) out += EncodeEnd(*r.end);
  return out;
}

// Gives a whole replay or none: on any failure the part already read is dropped and the reason
// goes to error, which is left alone on success.
std::optional<Replay> Decode(const std::string& bytes, std::string* error) {
  Reader r(bytes);
  Replay replay;
  Header& h = replay.header;
  const auto fail = [&]() -> std::optional<Replay> {
    *error = r.error();
    return std::nullopt;
  };
  char magic[sizeof kMagic] = {};
  if (!r.Raw(magic, sizeof magic, "the header") || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    *error = "not a replay file";
    return std::nullopt;
  }
  // Tested before the rest is read, because the layout of what follows belongs to this format.
  if (const std::uint16_t format = r.U16("the header"); r.ok() && format != kFormat) {
    r.Fail("replay format " + std::to_string(format) + " (this game reads format " + std::to_string(kFormat) + ")");
    return fail();
  }
  h.gameVersion = r.Bytes(r.U16("the game version"), kMaxVersion, "the game version");
  h.seed = r.U64("the seed");
  h.fps = r.U16("the frame rate");
  if (r.ok() && (h.fps < 1 || h.fps > 1000)) r.Fail("a frame rate of " + std::to_string(h.fps));
  const std::uint8_t flags = r.U8("the options");
  if (r.ok() && flags > 3) r.Fail("unknown options");
  h.offline = flags & 1;
  h.fetchFails = flags & 2;
  h.remoteConfig = r.Bytes(r.U32("the remote configuration"), kMaxRemoteConfig, "the remote configuration");
  const std::uint32_t files = r.U32("the data files");
  if (r.ok() && files > kMaxFiles) r.Fail(std::to_string(files) + " data files (at most " + std::to_string(kMaxFiles) + ")");
  std::size_t allBytes = 0;
  // The first failure ends the loop, so a large count in a file cut short costs no further turns.
  for (std::uint32_t i = 0; r.ok() && i < files; ++i) {
    DataFile f;
    f.path = r.Bytes(r.U16("a data file's name"), kMaxPath, "a data file's name");
    if (r.ok() && !SafeDataPath(f.path)) r.Fail("a data file's name that leaves the data folder");
    for (const DataFile& other : h.files)
      if (r.ok() && other.path == f.path) r.Fail("the data file " + f.path + " twice");
    f.bytes = r.Bytes(r.U32("a data file"), kMaxFileBytes, "a data file");
    allBytes += f.bytes.size();
    if (r.ok() && allBytes > kMaxAllFileBytes) r.Fail("data files of more than " + std::to_string(kMaxAllFileBytes) + " bytes");
    h.files.push_back(std::move(f));
  }
  // One test covers the whole header, since after a failure the reads return zeros or empty
  // strings and the first message stays.
  if (!r.ok()) return fail();

  // A pointer not met before starts at 0, 0, the value the map gives a new entry.
  LastPositions last;
  const auto coord = [&r](Coord c, float previous) -> float {
    if (c == kSame) return previous;
    if (c == kBits) return r.Float("an input's position");
    const std::uint64_t zz = r.Varint("an input's position");
    // The limit is doubled because zigzag doubles the number: 16777215 is stored as 33554430.
    if (r.ok() && zz >= 2 * static_cast<std::uint64_t>(kWholeLimit)) r.Fail("a position out of range");
    const auto u = static_cast<std::uint32_t>(zz);
    // Undoes the zigzag: for 5, the half is 2 and the odd bit flips all its bits, which gives -3.
    return static_cast<float>(static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1))));
  };
  // A file that stops after a complete record is accepted, with replay.end left unset, as when a
  // run died before its end. One that stops inside a record fails.
  while (r.ok() && !r.atEnd()) {
    if (replay.end) {
      r.Fail("records after the end");
      break;
    }
    const std::uint8_t tag = r.U8("a record");
    switch (tag) {
      case kQuietFrame:
        replay.frames.emplace_back();
        break;
      default: {
        if (tag < kInputFrame || tag > kLastInputTag) {
          r.Fail("a record of unknown kind " + std::to_string(tag));
          break;
        }
        const std::uint64_t count = tag == kInputFrame ? r.Varint("a frame's inputs") : tag - kInputFrame;
        // An empty frame has its own tag, so a count of 0 is an error. The upper limit is tested
        // before any input is read.
        if (r.ok() && (count == 0 || count > kMaxInputsPerFrame)) {
          r.Fail("a frame of " + std::to_string(count) + " inputs");
          break;
        }
        std::vector<InputEvent> inputs;
        for (std::uint64_t i = 0; r.ok() && i < count; ++i) {
          InputEvent e;
          const std::uint8_t head = r.U8("an input");
          const auto cx = static_cast<Coord>(head >> 2 & 3), cy = static_cast<Coord>(head >> 4 & 3);
          // The two top bits must be clear, and 3 is not a form of coordinate.
          if (r.ok() && (head >> 6 || cx > kBits || cy > kBits)) r.Fail("an input of unknown form " + std::to_string(head));
          e.kind = static_cast<InputEvent::Kind>(head & 3);
          const std::uint64_t zz = r.Varint("an input's pointer");
          if (r.ok() && zz > 0xffffffffu) r.Fail("a pointer number out of range");
          const auto u = static_cast<std::uint32_t>(zz);
          e.id = static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1)));
          // A reference into the map: both coordinates are read against the old position before
          // the new one replaces it, in step with the encoder.
          auto& previous = last[e.id];
          e.x = coord(cx, previous.first);
          e.y = coord(cy, previous.second);
          previous = {e.x, e.y};
          if (e.kind == InputEvent::Kind::Wheel) e.notches = r.Float("a wheel's turn");
          inputs.push_back(e);
        }
        replay.frames.push_back(std::move(inputs));
        break;
      }
      case kCheck:
      case kEnd: {
        Check c;
        c.frame = r.Varint("a checksum's frame");
        c.sum = r.Sum("a checksum");
        if (!r.ok()) break;
        // A check must stand right after the frames it counts, so a lost or repeated frame shows
        // up here.
        if (c.frame != replay.frames.size()) {
          r.Fail("a checksum of frame " + std::to_string(c.frame) + " after " + std::to_string(replay.frames.size()) + " frames");
          break;
        }
        if (tag == kEnd)
          replay.end = c;
        else
          replay.checks.push_back(c);
        break;
      }
    }
  }
  if (!r.ok()) return fail();
  return replay;
}

// Replaces a file already at this path.
std::unique_ptr<Writer> Writer::Create(const std::string& path, const Header& header, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = std::strerror(errno);
    return nullptr;
  }
  // The writer owns the file before the header is written, so a failed header closes it on return.
  std::unique_ptr<Writer> w(new Writer(f, path));
  if (!w->Append(EncodeHeader(header))) {
    *error = w->error();
    return nullptr;
  }
  return w;
}

Writer::~Writer() {
  if (file_) std::fclose(file_);
}

// After one failure every later record is refused, so nothing lands behind a record that may be
// half written. written_ grows only by records that were written and flushed whole.
bool Writer::Append(const std::string& record) {
  if (!error_.empty()) return false;
  // Flushed at once: a run that dies keeps every frame it finished.
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() || std::fflush(file_) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  written_ += record.size();
  return true;
}

}  // namespace brakmoor::replay
