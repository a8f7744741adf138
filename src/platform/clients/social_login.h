#pragma once
// The platform's Google sign-in client and the Facebook login, as the game uses them. Both
// answer later, on the main thread, in a frame's delivery step.

#include <functional>
#include <string>
#include <vector>

namespace brakmoor {

class GoogleSignInClient {
 public:
  virtual ~GoogleSignInClient() = default;
  // Authenticates the local user; `done` says whether that worked.
  virtual void Authenticate(std::function<void(bool success)> done) = 0;
  // A server authentication code for the authenticated user (empty before that).
  virtual std::string ServerAuthenticationCode() = 0;
};

struct FacebookLoginAnswer {
  bool cancelled = false;
  std::string error;        // empty unless the login failed
  std::string accessToken;  // set when it worked
};

class FacebookLogin {
 public:
  virtual ~FacebookLogin() = default;
  virtual void LogInAskingFor(const std::vector<std::string>& permissions,
                                        std::function<void(const FacebookLoginAnswer&)> done) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsLoggedIn() const = 0;
};

}  // namespace brakmoor
