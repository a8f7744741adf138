#pragma once
// The device-side Google sign-in client and Facebook login, served by the local providers:
// each answers on the device's main thread in the next frame's delivery step. A provider
// with no local account configured answers as a refused authentication (Google) or a
// cancelled dialog (Facebook).

#include <memory>

#include "platform/clients/social_login.h"
#include "services/signin/local_providers.h"

namespace brakmoor {

class Device;

class LocalGoogleSignIn : public GoogleSignInClient {
 public:
  LocalGoogleSignIn(Device& device, signin::LocalGoogleOptions options)
      : device_(device), provider_(std::move(options)) {}
  void Authenticate(std::function<void(bool)> done) override;
  std::string ServerAuthenticationCode() override;

 private:
  Device& device_;
  signin::LocalGoogleProvider provider_;
};

class LocalFacebookLogin : public FacebookLogin {
 public:
  LocalFacebookLogin(Device& device, signin::LocalFacebookOptions options);
  void LogInAskingFor(const std::vector<std::string>& permissions,
                                std::function<void(const FacebookLoginAnswer&)> done) override;
  bool IsInitialized() const override { return provider_.IsInitialized(); }
  bool IsLoggedIn() const override { return provider_.IsLoggedIn(); }

 private:
  Device& device_;
  signin::LocalFacebookProvider provider_;
};

// Installs both on a device, with the accounts and key of the data folder's sign-in
// settings; false (and why) when the settings or the key cannot be read.
bool ProvideLocalSocialLogins(Device& device, const std::filesystem::path& dataDir, std::string* error);

}  // namespace brakmoor
