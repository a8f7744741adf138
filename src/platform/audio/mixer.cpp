#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/device.h"
#include "platform/log.h"

namespace brakmoor {

Mixer::Mixer(Device& device) : log_(&device.log()), parameters_{{"MasterVol", 0}, {"MusicVol", 0}, {"SFXVol", 0}} {}

const Mixer::Parameter* Mixer::Find(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

bool Mixer::WriteFloat(std::string_view name, float value) {
  Parameter* p = Find(name);
  if (!p) {
    log_->Error("No mixer parameter " + std::string(name));
    return false;
  }
  if (!std::isfinite(value)) {
    log_->Error("Mixer parameter " + std::string(name) + " refused a value that is not a number");
    return false;
  }
  p->value = value;
  return true;
}

bool Mixer::ReadFloat(std::string_view name, float* value) const {
  const Parameter* p = Find(name);
  if (p && value) *value = p->value;
  return p != nullptr;
}

std::optional<float> Mixer::GroupDecibels(std::string_view group) const {
  const float master = Find("MasterVol")->value;
  if (group.empty() || group == "Master") return master;
  // The master is the ceiling of the groups, not a second attenuation on top of them: the
  // settings keep music and effects at or below it, and the first start's -40 dB each would
  // otherwise add up to the -80 dB of silence.
  if (group == "Music") return std::min(master, Find("MusicVol")->value);
  if (group == "SFX") return std::min(master, Find("SFXVol")->value);
  return std::nullopt;
}

}  // namespace brakmoor
