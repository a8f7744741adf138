/*
 * Records a run as a stream of per-frame inputs and checksums, and plays such a stream back to see
 * whether the game reaches the same states. The recorder reads the starting data first, then
 * collects delivered events until EndFrame writes them and clears the list. Playback rebuilds the
 * data folder in a scratch folder, starts a session from the header's options, queues each frame's
 * events before it and compares checksums after it. Both sides take their sums through
 * GameChecksum and count a frame once it has run, which is what makes their numbers comparable.
 */
#include "replay_run.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "combat/weapons/slot_attack.h"
#include "commands.h"
#include "frame_loop.h"
#include "platform/application.h"
#include "platform/files.h"
#include "platform/ui/input.h"
#include "play_options.h"
#include "play_report.h"
#include "play_session.h"
#include "state/game_manager.h"

namespace brakmoor::cli {
namespace fs = std::filesystem;
namespace {

// FNV-1a over the values in turn.
class Hash {
 public:
  // Unsigned multiplication wraps at 32 bits, which the hash relies on. The order of the bytes
  // matters, so callers must feed values in a fixed order.
  void Bytes(const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ static_cast<const std::uint8_t*>(p)[i]) * 16777619u;
  }
  template <typename T>
  void Add(const T& v) {
    // A struct's padding or a pointer's address could differ between two equal runs, so neither is
    // accepted. Floats are hashed by their bytes, which makes 0.0 and -0.0 count as different.
    static_assert(std::is_arithmetic_v<T>);
    Bytes(&v, sizeof v);
  }
  // The length goes in first so that neighbouring strings keep their boundary: "ab" then "c" feeds
  // other bytes than "a" then "bc".
  void Add(const std::string& s) {
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  void Add(Vector3 v) { Add(v.x), Add(v.y), Add(v.z); }
  // A vector of bool is packed and has no plain array to hash, so its items are fed one at a time.
  void Add(const std::vector<bool>& v) {
    Add(v.size());
    for (bool b : v) Add(b);
  }
  void Add(const std::vector<std::int32_t>& v) {
    Add(v.size());
    for (std::int32_t i : v) Add(i);
  }
  std::uint32_t value() const { return h_; }

 private:
  std::uint32_t h_ = 2166136261u;
};

// Walks depth first, a parent before its children and siblings in their order, so a changed order
// alters the sum too. An inactive or dying object is left out together with everything below it.
void AddPlaces(Hash& h, SceneObject& o) {
  if (!o.activeInScene() || o.destroying()) return;
  h.Add(o.name());
  h.Add(o.transform().position());
  for (SceneObject* child : o.transform().children()) AddPlaces(h, *child);
}

// Adding, removing or moving a value here changes the hub part for the same game state, so replays
// recorded before such a change stop matching even if the version string stays the same.
void AddHub(Hash& h, const GameManager& g) {
  h.Add(g.GoldAmount), h.Add(g.DiamondAmount), h.Add(g.GasMask), h.Add(g.Swat), h.Add(g.SwatGuy);
  h.Add(g.level), h.Add(g.CampChap), h.Add(g.equippedWeapon), h.Add(g.equippedAvatar);
  for (const auto* chapter : {&g.Campchap1, &g.Campchap2, &g.Campchap3, &g.Campchap4, &g.Campchap5, &g.Campchap6,
                              &g.Survchap1, &g.Survchap2, &g.Survchap3, &g.Survchap4, &g.Survchap5, &g.Survchap6})
    h.Add(*chapter);
  h.Add(g.enemyHealth), h.Add(g.diamondsInTheScene), h.Add(g.grenadeKillsInTheScene), h.Add(g.knifeKillsInTheScene);
  h.Add(g.bazookaKillsInTheScene), h.Add(g.KillsInTheScene), h.Add(g.headShotInTheScene), h.Add(g.PlayingSec);
  h.Add(g.GameCounter), h.Add(g.VisitSingleMultiPlayer), h.Add(g.VisitInventory), h.Add(g.VisitGameModes);
  h.Add(g.VisitCampSurv), h.Add(g.VisitStoreWep), h.Add(g.VisitInsideCampSurv);
  h.Add(g.MasterVol), h.Add(g.MusicVol), h.Add(g.SFXVol), h.Add(g.MiniMapNorthUp), h.Add(g.JoystickMode);
}

// The data folder's files a run starts from: every regular file but the lock, the log, the
// recording itself and the embedded services' keys (a replay is sent to others; the services
// make new keys in the scratch folder, and nothing the player sees depends on their bytes).
bool DataFiles(const fs::path& dataDir, const std::vector<fs::path>& skip, std::vector<replay::DataFile>* files,
               std::string* error) {
  std::error_code ec;
  std::size_t all = 0;
  for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path rel = it->path().lexically_relative(dataDir);
    if (rel == FolderLock::kFileName || rel.extension() == ".key") continue;
    bool skipped = false;
    // Compared as files rather than as text, so a relative path or a link to the recording or the
    // log is still recognised.
    for (const fs::path& s : skip) skipped = skipped || fs::equivalent(it->path(), s, ec);
    if (skipped) continue;
    auto bytes = ReadWholeFile(it->path(), replay::kMaxFileBytes);
    if (!bytes) {
      *error = "cannot read " + it->path().string();
      return false;
    }
    all += bytes->size();
    // The limits are the reader's own, tested before the file is added: 4096 files pass and the
    // next one fails. The byte total already includes the current file.
    if (files->size() == replay::kMaxFiles || all > replay::kMaxAllFileBytes || rel.generic_string().size() > replay::kMaxPath) {
      *error = "the data folder is too large to record";
      return false;
    }
    files->push_back({rel.generic_string(), std::string(bytes->begin(), bytes->end())});
  }
  // A listing that broke off is refused as a whole, because a replay started from part of the data
  // would take another course.
  if (ec) {
    *error = "cannot list the data folder: " + ec.message();
    return false;
  }
  return true;
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

}  // namespace

// Keeps four separate hashes so that a mismatch can be narrowed to one part. Without a GameManager
// the hub hash keeps its starting value, 811c9dc5 in hex, and the consumables add nothing to the
// ammunition.
replay::Checksum GameChecksum(Device& device) {
  World& world = device.world();
  Hash places, health, ammunition, hub;
  places.Add(world.sceneHandle());
  for (SceneObject* root : world.RootObjects()) AddPlaces(places, *root);
  for (PlayerHealth* p : world.FindAllInWorld<PlayerHealth>()) health.Add(p->health);
  for (EnemyHealth* e : world.FindAllInWorld<EnemyHealth>()) health.Add(e->Health);
  for (SlotAttack* s : world.FindAllInWorld<SlotAttack>()) {
    for (std::int32_t v : {s->FirstWeaponAmount, s->FirstWeaponClipSize, s->SecondWeaponAmount, s->SecondWeaponClipSize,
                           s->ThirdWeaponAmount, s->ThirdWeaponClipSize, s->currentClipSize, s->weaponIndex})
      ammunition.Add(v);
  }
  if (const GameManager* g = world.FindFirstInWorld<GameManager>(true)) {
    for (std::int32_t v : {g->MedAmount, g->KnifeAmount, g->GrenadeAmount, g->BazookaAmount}) ammunition.Add(v);
    AddHub(hub, *g);
  }
  replay::Checksum c;
  // The order must follow Checksum::Part, since Compare uses the index to name the part.
  c.parts = {places.value(), health.value(), ammunition.value(), hub.value()};
  return c;
}

// The configuration's size and the data folder are dealt with before the writer is created, so a
// failure in either returns without making a replay file.
std::unique_ptr<RunRecorder> RunRecorder::Start(const std::string& file, const fs::path& dataDir, const PlayOptions& o,
                                                std::uint64_t seed, const std::string& remoteConfig, std::string* error) {
  replay::Header h;
  h.gameVersion = Application::BuildVersion();
  h.seed = seed;
  h.fps = static_cast<std::uint16_t>(o.fps);
  h.offline = o.offline;
  h.fetchFails = o.fetchFails;
  h.remoteConfig = remoteConfig;
  if (h.remoteConfig.size() > replay::kMaxRemoteConfig) {
    *error = "the remote configuration is too large to record";
    return nullptr;
  }
  std::vector<fs::path> skip = {file};
  if (!o.logFile.empty()) skip.push_back(o.logFile);
  if (!DataFiles(dataDir, skip, &h.files, error)) return nullptr;
  auto r = std::unique_ptr<RunRecorder>(new RunRecorder);
  // EndFrame divides by this to space the checksums, so it must not be zero.
  r->fps_ = h.fps;
  r->writer_ = replay::Writer::Create(file, h, error);
  if (!r->writer_) return nullptr;
  return r;
}

// The callback holds this recorder's address, so the recorder must stay in place while input is
// delivered. Event kinds are carried over by number, so both enums must give the same kind the
// same value.
void RunRecorder::Attach(Device& device) {
  device.Subsystem<Input>().ObserveDelivery([this](const std::vector<Input::Event>& events) {
    for (const Input::Event& e : events)
      delivered_.push_back({static_cast<replay::InputEvent::Kind>(e.kind), e.id, e.position.x, e.position.y, e.notches});
  });
}

void RunRecorder::EndFrame(Device& device) {
  // A frame without input is written too; skipping it would shift later inputs to earlier frames
  // on playback.
  bool ok = writer_->Append(encoder_.Encode(delivered_));
  delivered_.clear();
  // The count goes up first, so at 60 frames a second the first checksum is labelled 60 and taken
  // after the 60th frame. The append stands before "&& ok" so that it is still called when the
  // input record failed.
  if (++frames_ % fps_ == 0) ok = writer_->Append(replay::EncodeCheck({frames_, GameChecksum(device)})) && ok;
  if (!ok && !warned_) {
    warned_ = true;
    device.log().Error("The replay is not written further: " + writer_->error());
  }
}

void RunRecorder::Finish(Device& device) {
  if (!writer_->Append(replay::EncodeEnd({frames_, GameChecksum(device)})) && !warned_)
    device.log().Error("The replay's end is not written: " + writer_->error());
}

void RunReplay::BeforeFrame(Device& device) {
  // Past the recorded frames nothing is queued. The index moves on in AfterFrame, so the two must
  // be called in pairs.
  if (frame_ >= replay_.frames.size()) return;
  Input& input = device.Subsystem<Input>();
  for (const replay::InputEvent& e : replay_.frames[frame_])
    input.Queue({static_cast<Input::Kind>(e.kind), e.id, Vector2{e.x, e.y}, e.notches});
}

// Stops at the first differing part in Part order and leaves the message in difference_, which
// Finish later reads as a sign of failure.
bool RunReplay::Compare(const replay::Check& want, Device& device, const char* what) {
  const replay::Checksum got = GameChecksum(device);
  for (int part = 0; part < replay::Checksum::kParts; ++part)
    if (got.parts[part] != want.sum.parts[part]) {
      difference_ = std::string(what) + " of frame " + std::to_string(want.frame) + " differs: the " +
                    replay::PartName(part) + " (recorded " + Hex(want.sum.parts[part]) + ", replayed " +
                    Hex(got.parts[part]) + ")";
      return false;
    }
  return true;
}

bool RunReplay::AfterFrame(Device& device) {
  // Counted before the comparison because a check carries the number of frames already run. Checks
  // are in frame order, so one cursor is enough to find the next one due.
  ++frame_;
  if (check_ < replay_.checks.size() && replay_.checks[check_].frame == frame_)
    return Compare(replay_.checks[check_++], device, "the checksum");
  return true;
}

bool RunReplay::Finish(Device& device) {
  // An earlier difference is kept, as later ones may merely follow from it. A run that stopped
  // short is reported next, and the end state is compared last, if one was recorded.
  if (!difference_.empty()) return false;
  if (frame_ < replay_.frames.size()) {
    difference_ = "the replayed run ended after frame " + std::to_string(frame_) + " of the recorded " +
                  std::to_string(replay_.frames.size());
    return false;
  }
  return !replay_.end || Compare(*replay_.end, device, "the end state");
}

int PlayReplay(const std::string& file, bool quiet) {
  // Leaves 64 MiB for the header and records beyond the 256 MiB that the data files may take.
  const auto bytes = ReadWholeFile(file, replay::kMaxAllFileBytes + (64u << 20));
  if (!bytes) {
    std::fprintf(stderr, "brakmoor: cannot read the replay %s\n", file.c_str());
    return kExitFailed;
  }
  std::string error;
  auto decoded = replay::Decode(std::string(bytes->begin(), bytes->end()), &error);
  if (!decoded) {
    std::fprintf(stderr, "brakmoor: the replay %s cannot be played: %s\n", file.c_str(), error.c_str());
    return kExitFailed;
  }
  const replay::Header& h = decoded->header;
  if (h.gameVersion != Application::BuildVersion()) {
    std::fprintf(stderr, "brakmoor: the replay %s was recorded by version %s; this is version %s\n", file.c_str(),
                 h.gameVersion.c_str(), Application::BuildVersion().c_str());
    return kExitFailed;
  }
  if (decoded->frames.empty()) {
    std::fprintf(stderr, "brakmoor: the replay %s holds no frame\n", file.c_str());
    return kExitFailed;
  }
  // A scratch folder: the replay never touches the player's own data.
  std::string scratchName = (fs::temp_directory_path() / "brakmoor-replay-XXXXXX").string();
  // The call replaces the X's inside the string itself, so the name is usable as a path only
  // afterwards.
  if (!::mkdtemp(scratchName.data())) {
    std::fprintf(stderr, "brakmoor: cannot make a scratch folder: %s\n", std::strerror(errno));
    return kExitFailed;
  }
  const fs::path scratch = scratchName;
  // Clears the folder on each return below. The session lives in an inner block, so it is gone
  // before its files are removed.
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removeScratch{scratch};
  const fs::path dataDir = scratch / "data";
  for (const replay::DataFile& f : h.files) {
    const fs::path to = dataDir / fs::path(f.path);
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    std::ofstream out(to, std::ios::binary);
    out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    // Closed before the test so that a failed flush shows in the stream's state. A folder that
    // could not be made shows there as well, because the file then fails to open.
    out.close();
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (!out || ec) {
      std::fprintf(stderr, "brakmoor: cannot write the replay's data file %s\n", to.c_str());
      return kExitFailed;
    }
  }
  // Kept beside the data folder, not in it, so the replayed run starts with just the recorded
  // files there.
  const fs::path remoteConfig = scratch / "remote-config.json";
  {
    std::ofstream out(remoteConfig, std::ios::binary);
    out.write(h.remoteConfig.data(), static_cast<std::streamsize>(h.remoteConfig.size()));
  }
  PlayOptions o;
  o.dataDir = dataDir.string();
  o.headless = true;
  o.quiet = quiet;
  o.fps = h.fps;
  o.seed = h.seed;
  o.frames = static_cast<long>(decoded->frames.size());
  o.offline = h.offline;
  o.fetchFails = h.fetchFails;
  o.remoteConfig = remoteConfig.string();
  // Both values are read now because the replay is moved into the session below, which also ends
  // the use of h.
  const std::size_t frames = decoded->frames.size();
  const bool ended = decoded->end.has_value();
  bool matched = false;
  std::string difference;
  {
    PlayReport report(o);
    int status = kExitFailed;
    const std::unique_ptr<PlaySession> session = StartSession(o, report, &status);
    if (!session) return kExitFailed;
    session->replay = std::make_unique<RunReplay>(std::move(*decoded));
    RunFrames(*session, o);
    matched = session->replay->Finish(session->device());
    // Copied out because the session owns the text and is destroyed at the end of this block.
    difference = session->replay->difference();
  }
  if (!matched) {
    std::fprintf(stderr, "brakmoor: the replay %s: %s\n", file.c_str(), difference.c_str());
    return kExitFailed;
  }
  std::printf("The replay matched: %zu frames%s\n", frames,
              ended ? "" : " (the recording stops there: the recorded run did not finish)");
  return kExitOk;
}

}  // namespace brakmoor::cli
