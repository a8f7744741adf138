#pragma once
// Guest sign-ins at brakmoor-server's backend, as load generators make them: one session per
// custom identifier, its account created on first use.

#include <cstdint>
#include <string>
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

}  // namespace brakmoor::bench
