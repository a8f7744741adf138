/*
 * Turns a configured account into a signed credential by way of IssueCredential, with an expiry of
 * clock time plus lifetime and fresh random hex in each one. Google takes two calls, Authenticate
 * and then ServerAuthenticationCode, and keeps just the yes or no between them. Facebook checks
 * and issues in one call and keeps the token, whose presence is its logged-in state.
 */
#include "services/signin/local_providers.h"

#include <algorithm>

namespace brakmoor::signin {
namespace {
constexpr std::size_t kNonceBytes = 16;
}

bool LocalGoogleProvider::Authenticate() {
  authenticated_ = !options_.account.empty() && options_.account.size() <= kMaxAccountBytes;
  return authenticated_;
}

std::optional<std::string> LocalGoogleProvider::ServerAuthenticationCode() const {
  if (!authenticated_) return std::nullopt;
  return IssueCredential(options_.key, Credential{Provider::Google, options_.account,
                                                  options_.clock() + options_.codeLifetimeMs, RandomHex(kNonceBytes)});
}

FacebookLoginResult LocalFacebookProvider::LogInAskingFor(const std::vector<std::string>& permissions) {
  FacebookLoginResult r;
  // The first matching test decides the answer, so cancelLogin wins over a missing permission or
  // account.
  if (!options_.initialized) {
    r.error = "The login is not initialised";
  } else if (options_.cancelLogin) {
    r.cancelled = true;
  } else if (std::find(permissions.begin(), permissions.end(), "public_profile") == permissions.end()) {
    r.error = "The permission public_profile is required";
  } else if (options_.account.empty() || options_.account.size() > kMaxAccountBytes) {
    r.error = "No account is configured for this device";
  } else {
    accessToken_ =
        IssueCredential(options_.key, Credential{Provider::Facebook, options_.account,
                                                 options_.clock() + options_.tokenLifetimeMs, RandomHex(kNonceBytes)});
    r.accessToken = accessToken_;
  }
  return r;
}

}  // namespace brakmoor::signin
