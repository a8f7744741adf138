#pragma once
// Sound clips. A clip is a named asset with a length; components hold clips by value (an
// empty name is no clip). The clip library of a device knows every clip the game may play.

#include <string>
#include <string_view>
#include <vector>

namespace brakmoor {

class Device;
class Log;

struct AudioClip {
  std::string name;
  float length = 0;  // seconds

  bool valid() const { return !name.empty(); }
  explicit operator bool() const { return valid(); }
  bool operator==(const AudioClip&) const = default;
};

class ClipLibrary {
 public:
  explicit ClipLibrary(Device& device);

  // Adds a clip, or replaces the one of the same name.
  void Add(AudioClip clip);
  const AudioClip* Find(std::string_view name) const;
  // The named clip; no clip, with an error line, when the library has none of that name.
  AudioClip Get(std::string_view name) const;
  const std::vector<AudioClip>& clips() const { return clips_; }

 private:
  Log* log_;
  std::vector<AudioClip> clips_;
};

}  // namespace brakmoor
