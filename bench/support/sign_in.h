#pragma once
// Guest sign-ins at brakmoor-server's backend, as load generators make them: one session per
// custom identifier, its account created on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brakmoor::bench {

inline constexpr const char* kSignInPath = "/v1/login/custom";

// The request body that signs in (and creates) the account of `customId`.
std::string SignInBody(const std::string& customId);
// The session ticket in a sign-in answer's body; empty when it has none.
std::string TicketOf(const std::string& answerBody);

// Signs in `prefix`0 to `prefix`count-1 one after another on one keep-alive connection to the
// backend on 127.0.0.1:`port`; their tickets in order, or fewer (and why in `error`) on a failure.
std::vector<std::string> SignInGuests(std::uint16_t port, const std::string& prefix, int count, std::string* error);

// One keep-alive connection to the backend on 127.0.0.1:`port`, for a load generator's set-up
// calls one after another. Throws when it cannot connect, or when a call cannot be made.
class BackendLine {
 public:
  explicit BackendLine(std::uint16_t port);
  ~BackendLine();
  BackendLine(const BackendLine&) = delete;
  BackendLine& operator=(const BackendLine&) = delete;
  // POSTs the JSON `body` to `path`, with the session `ticket` unless it is empty; the
  // answer's status and body.
  std::pair<int, std::string> Post(const std::string& path, const std::string& body, const std::string& ticket = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brakmoor::bench
