#pragma once
// A stand-in for the platform's purchase store, for playing and testing without one: it asks
// the player to confirm in a dialog of its own that says no money is charged, and then gets a
// receipt for the product, which the game backend checks before it credits anything: signed
// with the purchase key of the data folder when the backend is in the process, asked of the
// server (which holds its own key) when it is a server's. Nothing is paid, anywhere.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/clients/purchase_client.h"
#include "platform/handle.h"
#include "services/signin/credentials.h"

namespace brakmoor {

class Device;
class NetworkBackendClient;
class SceneObject;

class LocalPurchaseStore final : public PurchaseClient {
 public:
  static constexpr const char* kDialog = "LocalStoreDialog";
  static constexpr const char* kNoMoneyCharged = "THIS IS A LOCAL TEST STORE: NO MONEY IS CHARGED.";
  static constexpr std::int64_t kReceiptLifetimeMs = 30LL * 24 * 3600 * 1000;

  // Makes the receipt of a confirmed product; answers `done` once, on the main thread.
  using ReceiptSource =
      std::function<void(const std::string& productId, std::function<void(const PurchaseAnswer&)> done)>;

  LocalPurchaseStore(Device& device, ReceiptSource receipts) : device_(device), receipts_(std::move(receipts)) {}
  // Receipts signed here with `key`.
  LocalPurchaseStore(Device& device, signin::SigningKey key, signin::Clock clock = signin::SystemNowMs);
  ~LocalPurchaseStore() override;

  void Purchase(const std::string& productId, const std::string& title,
                std::function<void(const PurchaseAnswer&)> done) override;

 private:
  void ShowDialog(const std::string& title);
  void Answer(PurchaseAnswer::Outcome outcome);

  Device& device_;
  ReceiptSource receipts_;
  Ref<SceneObject> dialog_;
  std::string productId_;
  std::function<void(const PurchaseAnswer&)> done_;
};

// Installs the stand-in on a device with the purchase key of the data folder (made at first
// use); false (and why) when the key cannot be read or made.
bool ProvideLocalPurchaseStore(Device& device, const std::filesystem::path& dataDir, std::string* error);
// Installs the stand-in on a device whose backend is `server`'s: the receipts come from it,
// and nothing is kept in the data folder.
void ProvideServerPurchaseStore(Device& device, std::shared_ptr<NetworkBackendClient> server);

}  // namespace brakmoor
