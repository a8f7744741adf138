#pragma once
// A key asked of the player: while a settings page listens, the next key or mouse button
// pressed is handed here by name (the names the key bindings use) instead of working a
// control. Escape is handed on like any key; the page decides what it means.

#include <optional>
#include <string>

namespace brakmoor {

class Device;

class KeyCapture {
 public:
  explicit KeyCapture(Device&) {}

  void Listen() { listening_ = true, key_.reset(); }
  void Stop() { listening_ = false; }
  bool listening() const { return listening_; }
  // The key pressed while listening; listening ends with it.
  void Deliver(std::string name) {
    if (!listening_) return;
    listening_ = false;
    key_ = std::move(name);
  }
  // The key delivered since the last call, once.
  std::optional<std::string> Take() {
    auto k = std::move(key_);
    key_.reset();
    return k;
  }

 private:
  bool listening_ = false;
  std::optional<std::string> key_;
};

}  // namespace brakmoor
