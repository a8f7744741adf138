#pragma once
// The device-side Google sign-in client and Facebook login when the backend runs in
// brakmoor-server: the accounts are the device's own (its data folder's sign-in settings),
// and the code or token for them is asked of the server, which holds the signing key. Both
// answer on the device's main thread, as the local stand-ins do.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/clients/social_login.h"

namespace brakmoor {

class Device;
class NetworkBackendClient;

class ServerGoogleSignIn : public GoogleSignInClient {
 public:
  ServerGoogleSignIn(Device& device, std::shared_ptr<NetworkBackendClient> backend, std::string account);
  void Authenticate(std::function<void(bool)> done) override;
  std::string ServerAuthenticationCode() override { return *code_; }

 private:
  Device& device_;
  std::shared_ptr<NetworkBackendClient> backend_;
  std::string account_;
  std::shared_ptr<std::string> code_ = std::make_shared<std::string>();
};

class ServerFacebookLogin : public FacebookLogin {
 public:
  ServerFacebookLogin(Device& device, std::shared_ptr<NetworkBackendClient> backend, std::string account);
  void LogInAskingFor(const std::vector<std::string>& permissions,
                                std::function<void(const FacebookLoginAnswer&)> done) override;
  bool IsInitialized() const override { return true; }
  bool IsLoggedIn() const override { return !token_->empty(); }

 private:
  Device& device_;
  std::shared_ptr<NetworkBackendClient> backend_;
  std::string account_;
  std::shared_ptr<std::string> token_ = std::make_shared<std::string>();
};

// Installs both on a device, with the accounts of the data folder's sign-in settings; false
// (and why) when the settings cannot be read.
bool ProvideServerStandIns(Device& device, std::shared_ptr<NetworkBackendClient> backend,
                           const std::filesystem::path& dataDir, std::string* error);

}  // namespace brakmoor
