// `brakmoor save dump FILE...`: prints each save file's record as JSON.
// `brakmoor save check [--data DIR]`: checks every save file of a data folder and lists the
// damaged ones the game moved aside.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/application.h"
#include "platform/log.h"
#include "state/save_records.h"
#include "state/save_store.h"

namespace brakmoor::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The shortest decimal that reads back as the same single-precision number, so 0.15f
// prints as 0.15 rather than as its double expansion. JSON has no NaN or infinity; those
// are printed as strings.
ordered_json FloatJson(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  if (ec != std::errc()) return static_cast<double>(v);
  return std::stod(std::string(text, end));
}

ordered_json ValueJson(const nrbf::Value& value) {
  return std::visit(
      [](const auto& v) -> ordered_json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, float>) {
          return FloatJson(v);
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t>) {
          return v;
        } else {
          if (!v) return nullptr;
          ordered_json items = ordered_json::array();
          for (auto item : *v) items.push_back(static_cast<typename T::value_type::value_type>(item));
          return items;
        }
      },
      value);
}

ordered_json RecordJson(const std::string& file, const nrbf::Record& record) {
  ordered_json members = ordered_json::array();
  for (const nrbf::Member& m : record.members) {
    members.push_back(
        {{"name", m.name}, {"type", MemberTypeName(nrbf::TypeOf(m.value))}, {"value", ValueJson(m.value)}});
  }
  return {{"file", file}, {"class", record.className}, {"members", std::move(members)}};
}

int Dump(const std::vector<std::string>& files) {
  int status = kExitOk;
  for (const std::string& file : files) {
    const FileReading reading = ReadRecordFile(file, nullptr);
    if (!reading.record) {
      std::fprintf(stderr, "brakmoor save dump: %s: %s\n", file.c_str(), reading.problem.c_str());
      status = kExitFailed;
      continue;
    }
    // Names in a file are raw bytes; anything that is not UTF-8 is shown replaced.
    const std::string text =
        RecordJson(file, *reading.record).dump(2, ' ', false, ordered_json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
  }
  return status;
}

int Check(const std::string& dataDirOption) {
  const auto dataDir = DataFolder(dataDirOption, false, "brakmoor save check");
  if (!dataDir) return kExitFailed;
  std::string dataPath = dataDir->string();
  while (dataPath.size() > 1 && dataPath.back() == '/') dataPath.pop_back();
  int problems = 0, unwritten = 0;
  std::set<std::string> folders;
  for (const SaveFileEntry& entry : SaveFileTable()) {
    folders.insert(dataPath + std::string(entry.file.folder));
    const std::string path = SavePath(dataPath, entry.file);
    const std::string shownPath = EscapeControlCharacters(path);
    const FileReading reading = ReadRecordFile(path, entry.shape);
    if (reading.record && reading.trailingBytes > 0)
      std::printf("%s: sound, with %zu bytes after its end that are not read\n", shownPath.c_str(),
                  reading.trailingBytes);
    if (reading.record) continue;
    if (reading.missing) {
      // The game writes each file the first time it needs it: a new install has none yet.
      std::printf("%s: not yet written\n", shownPath.c_str());
      ++unwritten;
      continue;
    }
    std::printf("%s: %s\n", shownPath.c_str(), EscapeControlCharacters(reading.problem).c_str());
    ++problems;
  }
  const std::string shownData = EscapeControlCharacters(dataPath);
  if (problems == 0 && unwritten == 0) std::printf("%s: every save file is sound\n", shownData.c_str());
  if (problems == 0 && unwritten > 0)
    std::printf("%s: every save file written so far is sound (%d not yet written)\n", shownData.c_str(), unwritten);
  // Files the game could not read and moved aside before it wrote over them.
  std::set<std::string> kept;
  for (const std::string& folder : folders) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().find(kDamagedMark) != std::string::npos) kept.insert(it->path().string());
  }
  for (const std::string& path : kept)
    std::printf("%s: a damaged save file, kept aside\n", EscapeControlCharacters(path).c_str());
  return problems == 0 ? kExitOk : kExitFailed;
}

}  // namespace

std::function<int()> AddSaveCommands(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    std::string dataDir;
  };
  auto o = std::make_shared<Options>();
  CLI::App* save = app.add_subcommand("save", "Inspect save files");
  save->require_subcommand(1);
  CLI::App* dump = save->add_subcommand("dump", "Print each file's record as JSON");
  dump->add_option("FILE", o->files, "Save files")->required();
  CLI::App* check = save->add_subcommand("check", "Check every save file of a data folder");
  check->add_option("--data", o->dataDir, "Data folder (default: $XDG_DATA_HOME/brakmoor)")->check(NonEmpty());
  return [o, dump, check] {
    if (dump->parsed()) return Dump(o->files);
    if (check->parsed()) return Check(o->dataDir);
    return kExitUsage;
  };
}

}  // namespace brakmoor::cli
