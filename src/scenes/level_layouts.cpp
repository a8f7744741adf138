/*
 * Turns JSON text into checked scene layouts and keeps the built-in set for lookup by scene name.
 * The readers nest as the data does: ParseLevelLayouts walks the scenes, ReadScene reads one yard,
 * and ReadLevel and ReadKinds read the spawn points in it. Small helpers check values as they are
 * taken and throw LayoutError at the first fault; only ParseLevelLayouts catches it, so a caller
 * gets the whole list or none. A yard's size has to be read before its points, which are checked
 * against it.
 */
#include "scenes/level_layouts.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "combat/level/level_table.h"

namespace brakmoor {

// A const at namespace scope is local to its file unless declared extern, so the definition needs
// the keyword too. The text has to end in a zero, since its length is taken from that.
extern const char kLevelLayoutsJson[];

namespace {

using nlohmann::json;

struct LayoutError {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw LayoutError{what}; }

float Number(const json& j, const std::string& where) {
  if (!j.is_number() || !std::isfinite(j.get<double>())) Fail(where + ": not a number");
  return j.get<float>();
}

// The checks come first because at() would throw the library's own exception, which
// ParseLevelLayouts does not catch. The result refers into the document and lives only as long as
// it.
const json& Member(const json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name)) Fail(where + ": no \"" + name + "\"");
  return object.at(name);
}

// Returns its argument so that it can wrap a value in place. A minimum of 0 checks only the type,
// and longer arrays pass.
const json& Array(const json& j, std::size_t minSize, const std::string& where) {
  if (!j.is_array() || j.size() < minSize) Fail(where + ": not an array of at least " + std::to_string(minSize));
  return j;
}

struct Yard {
  float half;
  std::string scene;
  // Reads only the first two numbers, so entries that carry a yaw or a size after the point can be
  // passed whole. The edge counts as inside: in a yard of 40, x = 20 passes and 20.5 fails.
  Vector2 Inside(const json& j, const std::string& where) const {
    Array(j, 2, where);
    const Vector2 p{Number(j[0], where), Number(j[1], where)};
    if (std::abs(p.x) > half || std::abs(p.y) > half) Fail(where + ": outside the yard of " + scene);
    return p;
  }
};

// Kinds are the keys "1" to "4" and land one index lower, "2" in out[1]. A kind left out keeps an
// empty list, and other keys are ignored.
KindSpawns ReadKinds(const json& j, const Yard& yard, const std::string& where) {
  KindSpawns out;
  for (int kind = 1; kind <= 4; ++kind) {
    const std::string key = std::to_string(kind);
    if (!j.is_object()) Fail(where + ": not an object of kinds");
    if (!j.contains(key)) continue;
    for (const json& p : Array(j.at(key), 0, where + "/" + key))
      out[kind - 1].push_back(yard.Inside(p, where + "/" + key));
  }
  return out;
}

LevelLayout ReadLevel(const json& j, const Yard& yard, const std::string& where) {
  LevelLayout l;
  const json& name = Member(j, "level", where);
  if (!name.is_string()) Fail(where + ": the level is not a name");
  l.level = name.get<std::string>();
  const auto id = ParseLevelName(l.level);
  if (!id) Fail(where + ": \"" + l.level + "\" is not a level name");
  l.survival = id->survival;
  const std::string at = where + " " + l.level;
  const json& player = Array(Member(j, "player", at), 3, at + " player");
  l.player = yard.Inside(player, at + " player");
  l.playerYaw = Number(player[2], at + " player");
  // A Campaign level ends here, with its venues empty and the countdown at its default.
  if (!l.survival) {
    l.enemies = ReadKinds(Member(j, "enemies", at), yard, at + " enemies");
    return l;
  }
  l.countdown = Number(Member(j, "countdown", at), at + " countdown");
  if (l.countdown <= 0) Fail(at + ": the countdown must be positive");
  const json& venues = Member(j, "venues", at);
  if (!venues.is_array() || venues.size() != 4) Fail(at + ": four venues expected");
  for (int v = 0; v < 4; ++v) l.venues[v] = ReadKinds(venues[v], yard, at + " venue " + std::to_string(v + 1));
  return l;
}

SceneLayout ReadScene(const json& j, std::size_t index) {
  SceneLayout s;
  // Messages give the scene's index until its name has been read, and the name from then on.
  std::string where = "scene " + std::to_string(index);
  const json& name = Member(j, "scene", where);
  if (!name.is_string() || name.get<std::string>().empty()) Fail(where + ": no scene name");
  s.scene = name.get<std::string>();
  where = s.scene;
  const json& chapter = Member(j, "chapter", where);
  if (!chapter.is_number_integer() || chapter.get<int>() < 1 || chapter.get<int>() > 6)
    Fail(where + ": chapter 1 to 6");
  s.chapter = chapter.get<int>();
  const json& ground = Member(j, "ground", where);
  if (ground == "dirt")
    s.ground = Ground::Dirt;
  else if (ground == "grass")
    s.ground = Ground::Grass;
  else if (ground == "concrete")
    s.ground = Ground::Concrete;
  else
    Fail(where + ": the ground is dirt, grass or concrete");
  s.size = Number(Member(j, "size", where), where + " size");
  if (s.size < 20 || s.size > 400) Fail(where + ": a yard of 20 to 400 units");
  const Yard yard{s.size / 2, s.scene};
  for (const json& b : Array(Member(j, "blocks", where), 0, where + " blocks")) {
    Array(b, 5, where + " block");
    // A block is x, z, width, depth, height: [4, -6, 8, 10, 3] stands at (4, -6), 8 by 10 and 3
    // high. Only the centre is held to the yard, not the edges.
    BlockLayout block{
        yard.Inside(b, where + " block"), {Number(b[2], where), Number(b[3], where)}, Number(b[4], where)};
    if (block.size.x <= 0 || block.size.y <= 0 || block.height <= 0) Fail(where + ": a block needs a positive size");
    s.blocks.push_back(block);
  }
  for (const json& c : Array(Member(j, "cover", where), 0, where + " cover")) {
    Array(c, 3, where + " cover");
    s.cover.push_back({yard.Inside(c, where + " cover"), Number(c[2], where + " cover")});
  }
  // Spawns may be left out, but not given empty. The test is needed because [] on a const object
  // requires the key to exist.
  if (j.contains("spawns"))
    for (const json& p : Array(j["spawns"], 1, where + " spawns")) {
      Array(p, 3, where + " spawn");
      s.spawns.push_back({yard.Inside(p, where + " spawn"), Number(p[2], where + " spawn")});
    }
  // "levels" has to be there even in a match yard, where it may be empty; without spawns it needs
  // at least one level.
  for (const json& l : Array(Member(j, "levels", where), s.spawns.empty() ? 1 : 0, where + " levels"))
    s.levels.push_back(ReadLevel(l, yard, where));
  return s;
}

}  // namespace

std::optional<std::vector<SceneLayout>> ParseLevelLayouts(std::string_view text, std::string* error) {
  // With exceptions turned off, malformed text gives a discarded value, which is turned into a
  // LayoutError below.
  const json doc = json::parse(text, nullptr, false);
  try {
    if (doc.is_discarded()) Fail("not JSON");
    std::vector<SceneLayout> scenes;
    const json& list = Array(Member(doc, "scenes", "the file"), 1, "scenes");
    for (std::size_t i = 0; i < list.size(); ++i) {
      scenes.push_back(ReadScene(list[i], i));
      // Compares the new scene with the earlier ones only; k + 1 keeps it from matching itself.
      for (std::size_t k = 0; k + 1 < scenes.size(); ++k)
        if (scenes[k].scene == scenes.back().scene) Fail(scenes.back().scene + ": named twice");
    }
    return scenes;
  } catch (const LayoutError& e) {
    if (error) *error = e.what;
    return std::nullopt;
  }
}

// Parsed on the first call and kept for the whole run. RegisterLevelScenes captures references to
// the elements, so the list must not become a temporary or change later. If the text fails to
// parse, the reason is printed once and the list stays empty.
const std::vector<SceneLayout>& LevelLayouts() {
  static const std::vector<SceneLayout> layouts = [] {
    std::string error;
    auto parsed = ParseLevelLayouts(kLevelLayoutsJson, &error);
    if (!parsed) std::fprintf(stderr, "brakmoor: the built-in level layouts are damaged: %s\n", error.c_str());
    return parsed.value_or(std::vector<SceneLayout>{});
  }();
  return layouts;
}

// The pointer refers into the static list and stays valid; an unknown name gives null.
const SceneLayout* FindSceneLayout(std::string_view scene) {
  for (const SceneLayout& s : LevelLayouts())
    if (s.scene == scene) return &s;
  return nullptr;
}

}  // namespace brakmoor
