#pragma once
// The audio mixer of a device: named float parameters, in decibels, that scale the groups
// sound sources play through. Three are exposed: "MasterVol" for everything, "MusicVol"
// for the "Music" group and "SFXVol" for the "SFX" group; a group is heard at its own level,
// never above the master's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brakmoor {

class Device;
class Log;

class Mixer {
 public:
  explicit Mixer(Device& device);

  // False (and an error line) for a name the mixer does not expose or a value that is not
  // a number; the parameter then keeps its value.
  bool WriteFloat(std::string_view name, float value);
  bool ReadFloat(std::string_view name, float* value) const;

  // The level of a group: "Master" (or "", a source routed nowhere in particular) is
  // "MasterVol"; "Music" and "SFX" are their own parameter, capped by "MasterVol". None for
  // another name.
  std::optional<float> GroupDecibels(std::string_view group) const;

 private:
  struct Parameter {
    std::string name;
    float value;
  };
  const Parameter* Find(std::string_view name) const;
  Parameter* Find(std::string_view name) { return const_cast<Parameter*>(static_cast<const Mixer*>(this)->Find(name)); }

  Log* log_;
  std::vector<Parameter> parameters_;
};

}  // namespace brakmoor
