#pragma once
// Runs a script that drives a device's input as a player would: one command a line, '#'
// starts a comment. The runner is stepped once before each frame; commands that wait hold
// it, and each input command lets one frame pass so its effect is seen by the next line.
// docs/SCRIPTING.md describes the commands.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brakmoor {

class Device;
class SceneObject;

class ScriptRunner {
 public:
  enum class Status { Running, Finished, Failed };

  struct Line {
    int number = 0;
    std::vector<std::string> words;
  };

  // Parses the script; a line that is not a known command with fitting arguments makes
  // `error` say which line and why (and the runner fails at once).
  ScriptRunner(Device& device, const std::string& text, std::string name = "script");

  // Call once before each frame of the device.
  Status Step();
  Status status() const { return status_; }
  // The failure message ("script:12: expect-text Gold: found \"0\", expected \"10\"").
  const std::string& error() const { return error_; }
  // Where `tree` and other output goes (standard output by default).
  void SetOutput(std::function<void(const std::string&)> out) { out_ = std::move(out); }

  static constexpr double kDefaultTimeout = 10.0;

 private:
  struct Waiting {
    std::function<bool()> done;
    double deadline;  // game time
    std::string what;
  };

  // The commands: their syntax and one handler each (script_runner.cpp).
  struct Commands;

  bool Run(const Line& line);                           // false: the runner must stop stepping this frame
  bool Fail(const Line& line, const std::string& why);  // always false
  SceneObject* Resolve(const Line& line, const std::string& path, bool mustBeActive);
  void Tree(SceneObject& o, int depth);

  Device& device_;
  std::string name_;
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  std::optional<Waiting> waiting_;
  int framesToYield_ = 0;
  Status status_ = Status::Running;
  std::string error_;
  std::function<void(const std::string&)> out_;
};

// The visible text of an object: a label's, an input field's or a dropdown's, on the object
// or, failing that, on its first descendant that has one.
std::optional<std::string> TextOf(const SceneObject& object);

}  // namespace brakmoor
