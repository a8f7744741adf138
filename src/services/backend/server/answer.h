#pragma once
// One answer of the server to one HTTP request.

#include <string>

namespace brakmoor::server {

struct Answer {
  unsigned status = 200;
  std::string body;            // JSON
  int retryAfterSeconds = 0;   // sent as Retry-After when set
};

}  // namespace brakmoor::server
