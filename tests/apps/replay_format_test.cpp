// The replay file as a reader meets it: whatever a writer wrote reads back exactly, and a file
// that was cut, damaged or made to reach outside the data folder is refused with a reason.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brakmoor/replay_format.h"

namespace brakmoor::replay {
namespace {

// Builds one replay in memory, writes it with Encode and checks what Decode makes of the bytes,
// whole, cut or damaged. Sample supplies the replay, with values chosen to be hard to keep: zero
// bytes in a file, a negative zero, very small and very large coordinates, empty frames and one
// with many inputs. ExpectSame compares two replays field by field. The damage tests alter either
// the sample before it is written or the bytes afterwards, and expect a refusal that names the
// reason.
Replay Sample() {
  Replay r;
  r.header.gameVersion = "1.2.3";
  r.header.seed = 0xfedcba9876543210ull;
  r.header.fps = 30;
  r.header.fetchFails = true;
  r.header.remoteConfig = R"({"Version":"1.2.3"})";
  // The length is given because the bytes start with a zero, at which a plain literal would end.
  r.header.files = {{"preferences.json", "{}"}, {"backend/backend.sqlite3", std::string("\0\1\2", 3)}};
  using K = InputEvent::Kind;
  // 17000000 lies above 2 to the power 24, where floats no longer hold every whole number; this
  // even one is still exact. The last frame starts empty and is filled by the loop below.
  r.frames = {{},
              {{K::Down, 1, 260, 260}, {K::Move, 4, 716.9005737f, -556.5f}},
              {{K::Move, 1, 260, 260}, {K::Move, 4, 716.9005737f, 1e-30f}},  // the same place again
              {{K::Wheel, -1, 3, 4, -2.5f}, {K::Up, 1, 17000000, -0.0f}},
              {}};
  for (int i = 0; i < 20; ++i) r.frames[4].push_back({K::Move, 7, static_cast<float>(i), 0.25f});  // a counted frame
  // The number in a check is the count of frames before it: 2 and 4 here, and 5 for the end, after
  // all five frames.
  r.checks = {{2, {{1, 2, 3, 4}}}, {4, {{5, 6, 7, 8}}}};
  r.end = Check{5, {{9, 10, 11, 12}}};
  return r;
}

void ExpectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.header.gameVersion, b.header.gameVersion);
  EXPECT_EQ(a.header.seed, b.header.seed);
  EXPECT_EQ(a.header.fps, b.header.fps);
  EXPECT_EQ(a.header.offline, b.header.offline);
  EXPECT_EQ(a.header.fetchFails, b.header.fetchFails);
  EXPECT_EQ(a.header.remoteConfig, b.header.remoteConfig);
  // Sizes are asserted before the loops index both sides. A failed assertion leaves this helper
  // only, not the test that called it.
  ASSERT_EQ(a.header.files.size(), b.header.files.size());
  for (std::size_t i = 0; i < a.header.files.size(); ++i) {
    EXPECT_EQ(a.header.files[i].path, b.header.files[i].path);
    EXPECT_EQ(a.header.files[i].bytes, b.header.files[i].bytes);
  }
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (std::size_t f = 0; f < a.frames.size(); ++f) {
    ASSERT_EQ(a.frames[f].size(), b.frames[f].size()) << "frame " << f;
    for (std::size_t i = 0; i < a.frames[f].size(); ++i) {
      const InputEvent &x = a.frames[f][i], &y = b.frames[f][i];
      EXPECT_EQ(x.kind, y.kind);
      EXPECT_EQ(x.id, y.id);
      // Bit for bit: a replay must feed the very floats the run had (-0 included).
      EXPECT_EQ(std::signbit(x.x), std::signbit(y.x));
      // Needed beside the comparison of values, since -0 and 0 compare equal.
      EXPECT_EQ(std::signbit(x.y), std::signbit(y.y));
      // Exact equality without a tolerance, as a rounded coordinate could lead the replayed run
      // elsewhere.
      EXPECT_EQ(x.x, y.x) << "frame " << f << " input " << i;
      EXPECT_EQ(x.y, y.y) << "frame " << f << " input " << i;
      EXPECT_EQ(x.notches, y.notches);
    }
  }
  ASSERT_EQ(a.checks.size(), b.checks.size());
  for (std::size_t i = 0; i < a.checks.size(); ++i) {
    EXPECT_EQ(a.checks[i].frame, b.checks[i].frame);
    EXPECT_EQ(a.checks[i].sum, b.checks[i].sum);
  }
  ASSERT_EQ(a.end.has_value(), b.end.has_value());
  // The assertion above makes both sides agree on having an end, so testing one is enough.
  if (a.end) {
    EXPECT_EQ(a.end->sum, b.end->sum);
  }
}

TEST(ReplayFormat, WhatIsWrittenReadsBackExactlyAndAQuietFrameCostsOneByte) {
  const Replay r = Sample();
  std::string error;
  const auto back = Decode(Encode(r), &error);
  ASSERT_TRUE(back) << error;
  ExpectSame(r, *back);

  // One encoder serves all three calls because it remembers where a pointer was. The first move
  // costs 11 bytes, the same move again 3; the 8 saved are two floats of 4 bytes.
  FrameEncoder frames;
  EXPECT_EQ(frames.Encode({}).size(), 1u);
  // A pointer held still: kind and pointer only, no coordinates.
  EXPECT_EQ(frames.Encode({{InputEvent::Kind::Move, 1, 0.3f, 0.7f}}).size(), 11u);
  EXPECT_EQ(frames.Encode({{InputEvent::Kind::Move, 1, 0.3f, 0.7f}}).size(), 3u);
}

TEST(ReplayFormat, EveryCutIsEitherAShorterReplayEndingAtARecordOrRefused) {
  const std::string whole = Encode(Sample());
  // The written replay begins with exactly these bytes, so a cut at a smaller n falls inside the
  // header.
  const std::size_t headerSize = EncodeHeader(Sample().header).size();
  // Tries each length from 0 to one short of the whole, so the end record is missing at least its
  // last byte.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    std::string error;
    const auto r = Decode(whole.substr(0, n), &error);
    if (n < headerSize) {
      EXPECT_FALSE(r) << n;
    } else if (r) {
      // A cut between two records still reads as a replay; the missing end is how a reader can
      // tell that it is incomplete.
      EXPECT_FALSE(r->end) << "a cut file has no end, " << n;
      EXPECT_LE(r->frames.size(), Sample().frames.size());
    }
    if (!r) {
      EXPECT_FALSE(error.empty()) << n;
    }
  }
}

std::string EncodeFrame0() { return FrameEncoder().Encode({}); }

TEST(ReplayFormat, DamagedFilesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    // Serves for content that is wrong but can be written: Encode lets it through and Decode has
    // to refuse it.
    std::function<void(Replay&)> change;  // on a sample before it is written
    // Serves for faults that Encode would not produce. An empty function in either field is
    // skipped.
    std::function<void(std::string&)> damage;  // on the written bytes
    const char* message;
  };
  // The unknown record goes in 18 bytes before the end of the file, where the end record starts,
  // so 0x7f is read as a record's kind, 127. The misplaced checksum follows a single empty frame
  // but claims frame 3.
  const Case cases[] = {
      {"not a replay", {}, [](std::string& b) { b[0] = 'X'; }, "not a replay file"},
      {"a later format", {}, [](std::string& b) { b[8] = 9; }, "replay format 9"},
      {"a path out of the folder", [](Replay& r) { r.header.files[0].path = "../../.bashrc"; }, {}, "leaves the data folder"},
      {"an absolute path", [](Replay& r) { r.header.files[0].path = "/etc/passwd"; }, {}, "leaves the data folder"},
      {"a file twice", [](Replay& r) { r.header.files[1].path = r.header.files[0].path; }, {}, "twice"},
      {"a frame rate of 0", [](Replay& r) { r.header.fps = 0; }, {}, "a frame rate of 0"},
      {"an unknown record", {}, [](std::string& b) { b.insert(b.size() - 18, 1, '\x7f'); }, "a record of unknown kind 127"},
      {"records after the end", {}, [](std::string& b) { b += '\0'; }, "records after the end"},
      {"a checksum of another frame", {},
       [](std::string& b) { b = EncodeHeader(Sample().header) + EncodeFrame0() + EncodeCheck({3, {}}); },
       "a checksum of frame 3 after 1 frames"},
      {"a coordinate that is no number",
       [](Replay& r) { r.frames[1][1].x = std::numeric_limits<float>::quiet_NaN(); }, {}, "not a number"},
      {"a huge data file", {}, [](std::string& b) {
         // The first file's size field, after its name: claims 4 GB.
         const std::size_t at = b.find("preferences.json") + 16;
         // The name has 16 characters, so `at` is the byte after it. Four bytes of 0xff make a
         // size of 4294967295, which must be refused as a size and not read or allocated.
         for (int i = 0; i < 4; ++i) b[at + i] = '\xff';
       }, "at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay r = Sample();
    if (c.change) c.change(r);
    std::string bytes = Encode(r);
    if (c.damage) c.damage(bytes);
    std::string error;
    EXPECT_FALSE(Decode(bytes, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace brakmoor::replay
