#pragma once
// Application services of one device: version text, network reachability, the device's
// identifier, the persistent data folder, opening web addresses and quitting.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace brakmoor {

class Log;

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

class Application {
 public:
  // Uses `dataDir` as the persistent data folder, creating it when missing.
  bool Open(std::filesystem::path dataDir, Log& log);

  static const std::string& BuildVersion();
  const std::string& version() const { return version_; }
  void SetVersion(std::string v) { version_ = std::move(v); }

  Reachability reachability() const { return reachability_; }
  void SetReachability(Reachability r) { reachability_ = r; }

  // Generated once per data folder and kept in it ("device-id").
  const std::string& deviceUniqueIdentifier();

  // The folder path as text, without a trailing separator, so "<path>/file.dat" composes.
  const std::string& dataFolderPath() const { return dataPathText_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // Logs the address; with a display, hands http(s) addresses to the desktop opener.
  void OpenLink(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  // Files whose last write failed (and so hold older contents than the game does); a
  // later successful write of the same file takes it off the list.
  void NoteWrite(const std::string& path, bool written);
  const std::set<std::string>& unsavedFiles() const { return unsavedFiles_; }

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // The default data folder: $XDG_DATA_HOME/brakmoor, else ~/.local/share/brakmoor.
  static std::filesystem::path DefaultDataDir();
  static bool DisplayAvailable();

 private:
  std::filesystem::path dataDir_;
  std::string dataPathText_;
  std::string version_ = BuildVersion();
  std::string deviceId_;
  Reachability reachability_ = Reachability::ViaLocalArea;
  std::vector<std::string> openedUrls_;
  std::set<std::string> unsavedFiles_;
  bool quitRequested_ = false;
  Log* log_ = nullptr;
};

}  // namespace brakmoor
