#pragma once
// Stand-ins for the platform's Google sign-in client and the Facebook login: each serves one
// configured local account and hands out signed, expiring credentials that the backend
// checks before it signs anyone in.

#include <optional>
#include <string>
#include <vector>

#include "services/signin/credentials.h"

namespace brakmoor::signin {

struct LocalGoogleOptions {
  std::string account;  // the local account (an e-mail address); empty: authentication fails
  SigningKey key;
  std::int64_t codeLifetimeMs = 5 * 60 * 1000;
  Clock clock = SystemNowMs;
};

class LocalGoogleProvider {
 public:
  explicit LocalGoogleProvider(LocalGoogleOptions options) : options_(std::move(options)) {}

  // Authenticates the local user: true when an account is configured.
  bool Authenticate();
  bool authenticated() const { return authenticated_; }
  // A new one-time server authentication code for the authenticated account; none before
  // Authenticate succeeded.
  std::optional<std::string> ServerAuthenticationCode() const;

 private:
  LocalGoogleOptions options_;
  bool authenticated_ = false;
};

struct LocalFacebookOptions {
  std::string account;  // empty: the login answers with an error
  SigningKey key;
  std::int64_t tokenLifetimeMs = 60 * 60 * 1000;
  Clock clock = SystemNowMs;
  bool initialized = true;
  bool cancelLogin = false;  // the player closes the dialog
};

struct FacebookLoginResult {
  bool cancelled = false;
  std::string error;  // empty when the login worked
  std::string accessToken;
};

class LocalFacebookProvider {
 public:
  explicit LocalFacebookProvider(LocalFacebookOptions options) : options_(std::move(options)) {}

  // Logs the account in and issues a fresh access token (the backend accepts each token
  // once). "public_profile" must be among the permissions.
  FacebookLoginResult LogInAskingFor(const std::vector<std::string>& permissions);
  bool IsInitialized() const { return options_.initialized; }
  bool IsLoggedIn() const { return !accessToken_.empty(); }
  const std::string& accessToken() const { return accessToken_; }
  void LogOut() { accessToken_.clear(); }

 private:
  LocalFacebookOptions options_;
  std::string accessToken_;
};

}  // namespace brakmoor::signin
