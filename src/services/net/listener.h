#pragma once
// One way in to the server process: the backend's HTTP listener, and the room and chat
// listeners beside it. The process starts every listener, and at a stop asks each one to take
// no new work and waits until all are idle.

#include <string>

namespace brakmoor::server {

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void Start() = 0;
  // Takes no new connections or requests; what is running finishes.
  virtual void BeginStop() = 0;
  virtual bool Idle() const = 0;
  // For the start line: "backend HTTP on 127.0.0.1:7450".
  virtual std::string Describe() const = 0;
};

}  // namespace brakmoor::server
