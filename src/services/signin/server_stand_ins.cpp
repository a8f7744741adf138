/*
 * Obtains the Google code or Facebook token for the device's account from the backend and keeps it
 * for the sign-in code to read. Each client passes its account to RequestStandInCredential, stores
 * the credential in a shared string, then calls done. Requests that cannot be sent, such as those
 * without an account, are answered through Device::Post instead.
 */
#include "services/signin/server_stand_ins.h"

#include <algorithm>

#include "platform/device.h"
#include "services/backend/backend_core.h"
#include "services/backend/network_client.h"

namespace brakmoor {

ServerGoogleSignIn::ServerGoogleSignIn(Device& device, std::shared_ptr<NetworkBackendClient> backend,
                                       std::string account)
    : device_(device), backend_(std::move(backend)), account_(std::move(account)) {}

void ServerGoogleSignIn::Authenticate(std::function<void(bool)> done) {
  // Emptied before the account check, so after a refused or still pending attempt
  // ServerAuthenticationCode() does not return the previous code.
  code_->clear();
  if (account_.empty()) {
    device_.Post([done = std::move(done)] { done(false); });
    return;
  }
  // The callback holds code_ itself and not this object, so a late answer can still be stored
  // after the client is destroyed.
  backend_->RequestStandInCredential(
      "google", account_, [code = code_, done = std::move(done)](const std::string& credential, const std::string&) {
        *code = credential;
        // Runs after the store because the login code reads ServerAuthenticationCode() inside
        // done.
        done(!credential.empty());
      });
}

ServerFacebookLogin::ServerFacebookLogin(Device& device, std::shared_ptr<NetworkBackendClient> backend,
                                         std::string account)
    : device_(device), backend_(std::move(backend)), account_(std::move(account)) {}

void ServerFacebookLogin::LogInAskingFor(const std::vector<std::string>& permissions,
                                                   std::function<void(const FacebookLoginAnswer&)> done) {
  FacebookLoginAnswer answer;
  if (account_.empty())
    answer.cancelled = true;  // no account on this device: the player closes the dialog
  else if (std::find(permissions.begin(), permissions.end(), "public_profile") == permissions.end())
    answer.error = "The permission public_profile is required";
  if (answer.cancelled || !answer.error.empty()) {
    device_.Post([done = std::move(done), answer] { done(answer); });
    return;
  }
  backend_->RequestStandInCredential(
      "facebook", account_,
      [token = token_, done = std::move(done)](const std::string& credential, const std::string& error) {
        FacebookLoginAnswer a;
        // An empty credential means failure; it also empties the token, so IsLoggedIn() turns
        // false.
        if (credential.empty())
          a.error = "The login failed: " + error;
        else
          a.accessToken = credential;
        *token = credential;
        done(a);
      });
}

bool ProvideServerStandIns(Device& device, std::shared_ptr<NetworkBackendClient> backend,
                           const std::filesystem::path& dataDir, std::string* error) {
  const auto settings = signin::LoadSigninSettings(backend::BackendDirectory(dataDir), error);
  // Leaves before either Provide call, so a failed load installs neither client.
  if (!settings) return false;
  device.Provide<GoogleSignInClient>(std::make_shared<ServerGoogleSignIn>(device, backend, settings->googleAccount));
  device.Provide<FacebookLogin>(std::make_shared<ServerFacebookLogin>(device, backend, settings->facebookAccount));
  return true;
}

}  // namespace brakmoor
