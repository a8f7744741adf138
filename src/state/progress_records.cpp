// The progress records: level unlocks, level-mission flags and mission-board claims, with
// their store operations.

#include <string>

#include "state/game_manager.h"
#include "state/save_records.h"

namespace brakmoor {

// ---- Level unlocks

#define BRAKMOOR_FROM_HUB(type, name) name = hub.name;
// Writes back to the hub field that has the record member's own name, so each listed member has to
// exist on both sides with assignable types.
#define BRAKMOOR_INTO_HUB(type, name) hub.name = name;
// The member's C++ name becomes its name on disk, so renaming a listed member also changes the
// file format. The expansion relies on an alias R for the record type at the place of use.
#define BRAKMOOR_CODEC_FIELD(type, name) Field(#name, &R::name),

// Whole vectors are copied, so each array's length travels with its values: an empty hub array
// gives an empty record array, not six false flags.
SaveLevelData::SaveLevelData(GameManager& hub) { BRAKMOOR_SAVE_LEVEL_MEMBERS(BRAKMOOR_FROM_HUB) }
void SaveLevelData::CopyInto(GameManager& hub) const { BRAKMOOR_SAVE_LEVEL_MEMBERS(BRAKMOOR_INTO_HUB) }
const RecordCodec<SaveLevelData>& SaveLevelData::Codec() {
  using R = SaveLevelData;
  // Built on the first call and kept for the rest of the run, so references to it stay valid. The
  // order of the member list is the order on disk.
  static const RecordCodec<R> codec("SaveLevelData", {BRAKMOOR_SAVE_LEVEL_MEMBERS(BRAKMOOR_CODEC_FIELD)});
  return codec;
}

// ---- Level missions

namespace {

using Flags = std::array<bool, 3>;

// Builds the codec entry for one level's three flags: name and shape, a getter and a setter. The
// pointer to member `mode` selects the campaign or survival table, so one function serves both.
// The lambdas capture by value because they outlive this call.
RecordCodec<CampMissionData>::Member MissionFlags(std::string name,
                                                  std::array<CampMissionData::Chapter, 6> CampMissionData::*mode,
                                                  int chapter, int level) {
  // Chapters and levels count from 1 and the arrays from 0: chapter 2, level 3 is element [1][2].
  const auto c = static_cast<std::size_t>(chapter - 1), l = static_cast<std::size_t>(level - 1);
  return {{std::move(name), nrbf::MemberType::BooleanArray, 3},
          [=](const CampMissionData& r) {
            const Flags& f = (r.*mode)[c][l];
            return nrbf::Value(nrbf::BooleanArray{std::vector<bool>{f[0], f[1], f[2]}});
          },
          [=](CampMissionData& r, nrbf::Value&& v) {
            const std::vector<bool>& bits = *std::get<nrbf::BooleanArray>(v);  // length 3, by the shape
            Flags& f = (r.*mode)[c][l];
            for (std::size_t m = 0; m < 3; ++m) f[m] = bits[m];
          }};
}

}  // namespace

// Copies 6 chapters x 6 levels x 3 missions, 108 flags for each mode.
CampMissionData::CampMissionData(GameManager& hub) {
  for (int c = 1; c <= 6; ++c) {
    for (int l = 1; l <= 6; ++l) {
      for (int m = 1; m <= 3; ++m) {
        const auto ci = static_cast<std::size_t>(c - 1), li = static_cast<std::size_t>(l - 1),
                   mi = static_cast<std::size_t>(m - 1);
        // Flag() and the chapter accessors take numbers from 1, while the record's arrays take the
        // indices reduced by one. Mixing the two would shift every flag.
        campChapMissionlev[ci][li][mi] = hub.CampaignChapterMissions(c).Flag(l, m);
        survChapMissionlev[ci][li][mi] = hub.SurvivalChapterMissions(c).Flag(l, m);
      }
    }
  }
}

// The inverse of the constructor. It assigns through the reference Flag() returns, and overwrites
// all 216 hub flags, so a false in the record also clears a flag set in the hub.
void CampMissionData::CopyInto(GameManager& hub) const {
  for (int c = 1; c <= 6; ++c) {
    for (int l = 1; l <= 6; ++l) {
      for (int m = 1; m <= 3; ++m) {
        const auto ci = static_cast<std::size_t>(c - 1), li = static_cast<std::size_t>(l - 1),
                   mi = static_cast<std::size_t>(m - 1);
        hub.CampaignChapterMissions(c).Flag(l, m) = campChapMissionlev[ci][li][mi];
        hub.SurvivalChapterMissions(c).Flag(l, m) = survChapMissionlev[ci][li][mi];
      }
    }
  }
}

// Yields 72 members, 2 modes x 6 chapters x 6 levels, each holding three flags.
const RecordCodec<CampMissionData>& CampMissionData::Codec() {
  static const RecordCodec<CampMissionData> codec = [] {
    std::vector<RecordCodec<CampMissionData>::Member> members;
    // The nesting of these loops fixes the order on disk: all campaign levels, then all survival
    // levels, with the level changing fastest. Reordering the loops would change the file layout.
    for (auto [prefix, mode] : {std::pair{"campChap", &CampMissionData::campChapMissionlev},
                                std::pair{"survChap", &CampMissionData::survChapMissionlev}}) {
      for (int c = 1; c <= 6; ++c) {
        for (int l = 1; l <= 6; ++l) {
          // For chapter 2, level 3 of the campaign the name comes out as "campChap2Missionlev3".
          members.push_back(MissionFlags(prefix + std::to_string(c) + "Missionlev" + std::to_string(l), mode, c, l));
        }
      }
    }
    return RecordCodec<CampMissionData>("CampMissionData", std::move(members));
  }();
  return codec;
}

// ---- Mission-board claims

PlayerMissionData::PlayerMissionData(GameManager& hub) {
  // The bound is the hub's count of 19, not the record array's 20, because Claimed() has no flag
  // for 19.
  for (int n = 0; n < CampaignMissions::kCount; ++n) {
    missionClaimed[static_cast<std::size_t>(n)] = hub.campaignmissions.Claimed(n);
  }
  // missionClaimed[19] has no hub flag and stays false.
  for (int n = 0; n < SurvivalMissions::kCount; ++n) {
    survivalMissionClaimed[static_cast<std::size_t>(n)] = hub.survivalMissions.Claimed(n);
  }
  for (int n = 0; n < MultiplayerMissions::kCount; ++n) {
    MultiplayerMissionClaimed[static_cast<std::size_t>(n)] = hub.multiplayerMissions.Claimed(n);
  }
}

void PlayerMissionData::CopyInto(GameManager& hub) const {
  // Bounded by the hub's count again, so whatever a file holds in mission19Claimed is dropped
  // here.
  for (int n = 0; n < CampaignMissions::kCount; ++n) {
    hub.campaignmissions.Claimed(n) = missionClaimed[static_cast<std::size_t>(n)];
  }
  for (int n = 0; n < SurvivalMissions::kCount; ++n) {
    hub.survivalMissions.Claimed(n) = survivalMissionClaimed[static_cast<std::size_t>(n)];
  }
  for (int n = 0; n < MultiplayerMissions::kCount; ++n) {
    hub.multiplayerMissions.Claimed(n) = MultiplayerMissionClaimed[static_cast<std::size_t>(n)];
  }
}

namespace {
// N is deduced from the flag array, so the array's size alone decides how many members are
// written. For missionClaimed that is 20, which includes mission19Claimed.
template <std::size_t N>
void AddClaims(std::vector<RecordCodec<PlayerMissionData>::Member>& out, const char* prefix,
               std::array<bool, N> PlayerMissionData::*flags) {
  for (std::size_t n = 0; n < N; ++n) {
    // Each claim is a single Boolean member with no array length, unlike the arrays of three used
    // for level missions.
    out.push_back({{prefix + std::to_string(n) + "Claimed", nrbf::MemberType::Boolean, std::nullopt},
                   [=](const PlayerMissionData& r) { return nrbf::Value((r.*flags)[n]); },
                   [=](PlayerMissionData& r, nrbf::Value&& v) { (r.*flags)[n] = std::get<bool>(v); }});
  }
}
}  // namespace

const RecordCodec<PlayerMissionData>& PlayerMissionData::Codec() {
  static const RecordCodec<PlayerMissionData> codec = [] {
    std::vector<RecordCodec<PlayerMissionData>::Member> members;
    // The order of these calls is the order on disk: 20 campaign, 15 survival and 16 multiplayer
    // claims, 51 members in all.
    AddClaims(members, "mission", &PlayerMissionData::missionClaimed);
    AddClaims(members, "survivalMission", &PlayerMissionData::survivalMissionClaimed);
    AddClaims(members, "MultiplayerMission", &PlayerMissionData::MultiplayerMissionClaimed);
    return RecordCodec<PlayerMissionData>("PlayerMissionData", std::move(members));
  }();
  return codec;
}

// ---- Store operations

namespace {

// The first level of chapter 1 is open in both modes in every level file ever written.
void OpenFirstLevels(GameManager& hub) {
  // Only element 0 is forced to true. An array that already has elements keeps its length and its
  // other unlocks.
  for (std::vector<bool>* unlocks : {&hub.Campchap1, &hub.Survchap1}) {
    if (unlocks->empty()) unlocks->assign(6, false);  // a hub that has not run its start step
    (*unlocks)[0] = true;
  }
}

// The hook changes the hub, not the record, so it has to run before the record is built from the
// hub for the opened levels to reach the file.
constexpr RecordFile<::brakmoor::SaveLevelData> kLevelFile{::brakmoor::SaveLevelData::kFile, &OpenFirstLevels,
                                                           &OpenFirstLevels};
constexpr RecordFile<CampMissionData> kCampMissionFile{CampMissionData::kFile};
constexpr RecordFile<PlayerMissionData> kMissionFile{PlayerMissionData::kFile};

}  // namespace

void SaveSystem::SaveLevelData(GameManager& hub) { SaveRecord(hub, kLevelFile); }
std::optional<::brakmoor::SaveLevelData> SaveSystem::LoadLevelData(GameManager& hub) {
  // The type needs its namespace here, since inside SaveSystem the plain name SaveLevelData finds
  // the static method.
  std::optional<::brakmoor::SaveLevelData> record = LoadRecord(hub, kLevelFile);
  // A file that cannot be read leaves the hub's unlocks, with the first level of each mode
  // open as on a fresh profile, so that there is always a level to play.
  if (!record) OpenFirstLevels(hub);
  return record;
}
void SaveSystem::SaveCampChapMissionData(GameManager& hub) { SaveRecord(hub, kCampMissionFile); }
// An empty result is handed on as it is; unlike LoadLevelData, nothing in the hub is defaulted
// here.
std::optional<CampMissionData> SaveSystem::LoadCampChapMissionData(GameManager& hub) {
  return LoadRecord(hub, kCampMissionFile);
}
void SaveSystem::SaveMission(GameManager& hub) { SaveRecord(hub, kMissionFile); }
std::optional<PlayerMissionData> SaveSystem::LoadMission(GameManager& hub) { return LoadRecord(hub, kMissionFile); }

}  // namespace brakmoor
