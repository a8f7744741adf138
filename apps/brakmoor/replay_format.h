#pragma once
// The replay file: a header (the game version, the seed, the frame rate, the options that
// shape the run, the remote configuration and the data folder's files at start), then one
// record per frame (a byte where the frame had no input), a checksum record every second and
// an end record. The writer appends each record as the run goes, so a run that dies keeps its
// replay up to its last frame; the reader takes a file as untrusted and checks every length,
// count and value before it uses one.
//
// Integers are little-endian; counts and frame numbers are unsigned LEB128; pointer ids are
// zigzag LEB128; a coordinate is its pointer's last one, a whole number, or the float's own
// four bytes, so a replay feeds the exact values.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brakmoor::replay {

inline constexpr char kMagic[8] = {'B', 'R', 'K', 'R', 'E', 'P', 'L', 'Y'};
inline constexpr std::uint16_t kFormat = 1;

// Bounds the reader holds a file to.
inline constexpr std::size_t kMaxVersion = 64;
inline constexpr std::size_t kMaxRemoteConfig = 1u << 20;
inline constexpr std::size_t kMaxFiles = 4096;
inline constexpr std::size_t kMaxPath = 1024;
inline constexpr std::size_t kMaxFileBytes = 64u << 20;
inline constexpr std::size_t kMaxAllFileBytes = 256u << 20;
inline constexpr std::size_t kMaxInputsPerFrame = 4096;

struct DataFile {
  std::string path;  // relative to the data folder, '/'-separated, no "." or ".." parts
  std::string bytes;
};

struct Header {
  std::string gameVersion;
  std::uint64_t seed = 1;
  std::uint16_t fps = 60;
  bool offline = false;
  bool fetchFails = false;
  std::string remoteConfig;
  std::vector<DataFile> files;
};

// One pointer event as `Input` delivered it.
struct InputEvent {
  enum class Kind : std::uint8_t { Down = 0, Move = 1, Up = 2, Wheel = 3 };
  Kind kind = Kind::Down;
  std::int32_t id = 0;
  float x = 0, y = 0;
  float notches = 0;  // a wheel's only
};

// The game state's checksum in parts, so a difference names what differs.
struct Checksum {
  enum Part { Positions, Health, Ammunition, Hub, kParts };
  std::array<std::uint32_t, kParts> parts{};
  bool operator==(const Checksum&) const = default;
};
const char* PartName(int part);

struct Check {
  std::uint64_t frame = 0;  // frames run when it was taken
  Checksum sum;
};

struct Replay {
  Header header;
  std::vector<std::vector<InputEvent>> frames;  // the inputs of each frame, in order
  std::vector<Check> checks;                    // in frame order
  std::optional<Check> end;                     // none: the run stopped before it ended
};

// Encodes the header; the records follow it.
std::string EncodeHeader(const Header& h);
// Encodes frame records in turn: a coordinate equal to its pointer's last one is not written
// again, so one encoder writes a whole file's frames.
class FrameEncoder {
 public:
  std::string Encode(const std::vector<InputEvent>& inputs);

 private:
  std::map<std::int32_t, std::pair<float, float>> last_;  // each pointer's last position
};
std::string EncodeCheck(const Check& c);
std::string EncodeEnd(const Check& c);

// A whole replay as the writer would have written it (tools and tests that rewrite one).
std::string Encode(const Replay& r);

// The replay in `bytes`, or none with `error` saying what is wrong and where.
std::optional<Replay> Decode(const std::string& bytes, std::string* error);

// Appends records to a replay file, each written out before the next frame.
class Writer {
 public:
  // None, with `error` saying why, when the file cannot be made.
  static std::unique_ptr<Writer> Create(const std::string& path, const Header& header, std::string* error);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // False once a write failed (the first failure is in `error()`); later writes are skipped.
  bool Append(const std::string& record);
  const std::string& error() const { return error_; }
  std::uint64_t bytesWritten() const { return written_; }

 private:
  Writer(std::FILE* f, std::string path) : file_(f), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
  std::string error_;
  std::uint64_t written_ = 0;
};

}  // namespace brakmoor::replay
