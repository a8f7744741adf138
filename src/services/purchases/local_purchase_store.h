#pragma once
// A stand-in for the platform's purchase store, for playing and testing without one: it asks
// the player to confirm in a dialog of its own that says no money is charged, and signs a
// receipt for the product with the purchase key of the data folder, which the game backend
// checks before it credits anything. Nothing is paid, anywhere.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/handle.h"
#include "platform/purchase_client.h"
#include "services/signin/credentials.h"

namespace brakmoor {

class Device;
class SceneObject;

class LocalPurchaseStore final : public PurchaseClient {
 public:
  static constexpr const char* kDialog = "LocalStoreDialog";
  static constexpr const char* kNoMoneyCharged = "THIS IS A LOCAL TEST STORE: NO MONEY IS CHARGED.";
  static constexpr std::int64_t kReceiptLifetimeMs = 30LL * 24 * 3600 * 1000;

  LocalPurchaseStore(Device& device, signin::SigningKey key, signin::Clock clock = signin::SystemNowMs)
      : device_(device), key_(std::move(key)), clock_(std::move(clock)) {}
  ~LocalPurchaseStore() override;

  void Purchase(const std::string& productId, const std::string& title,
                std::function<void(const PurchaseAnswer&)> done) override;

 private:
  void ShowDialog(const std::string& title);
  void Answer(PurchaseAnswer::Outcome outcome);

  Device& device_;
  signin::SigningKey key_;
  signin::Clock clock_;
  Ref<SceneObject> dialog_;
  std::string productId_;
  std::function<void(const PurchaseAnswer&)> done_;
};

// Installs the stand-in on a device with the purchase key of the data folder (made at first
// use); false (and why) when the key cannot be read or made.
bool ProvideLocalPurchaseStore(Device& device, const std::filesystem::path& dataDir, std::string* error);

}  // namespace brakmoor
