/*
 * Carries one purchase at a time from request to answer. Purchase keeps the product and the
 * callback and opens the dialog, a button calls Answer, and Answer either asks receipts_ for a
 * receipt or posts a cancellation. An open dialog_ marks the store as busy, and productId_ and
 * done_ belong to that purchase. The two Provide functions differ in the receipt source they plug
 * in: a signing key held in the process, or a request to the server's client.
 */
#include "services/purchases/local_purchase_store.h"

#include <memory>
#include <stdexcept>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "services/backend/backend_core.h"
#include "services/backend/network_client.h"

namespace brakmoor {
namespace {

constexpr int kOverEverything = 1000;  // the dialog's canvas is drawn over the game's

SceneObject& Placed(SceneObject& parent, const std::string& name, Vector2 at, Vector2 size) {
  SceneObject& o = parent.world().CreateObject(name, &parent);
  auto& r = o.Attach<UiRect>();
  r.sizeOverAnchors = size;
  r.anchorOffset = at;
  return o;
}

Label& Caption(SceneObject& parent, const std::string& name, const std::string& text, Vector2 at, Vector2 size) {
  Label& l = Placed(parent, name, at, size).Attach<Label>();
  l.text = text;
  return l;
}

Button& DialogButton(SceneObject& parent, const std::string& name, const std::string& text, Vector2 at) {
  SceneObject& o = Placed(parent, name, at, {320, 100});
  o.Attach<Image>().color = {0.2f, 0.25f, 0.2f, 1};
  Caption(o, "Text", text, {0, 0}, {320, 100});
  return o.Attach<Button>();
}

}  // namespace

// The key and the clock move into a receipt source, which also holds the device by reference, so
// the device has to outlive the store.
LocalPurchaseStore::LocalPurchaseStore(Device& device, signin::SigningKey key, signin::Clock clock)
    : LocalPurchaseStore(device, [&device, key = std::move(key), clock = std::move(clock)](
                                     const std::string& productId, std::function<void(const PurchaseAnswer&)> done) {
        PurchaseAnswer answer{PurchaseAnswer::Outcome::Purchased, "", ""};
        // A failure to sign becomes a Failed answer with the exception's text, so it does not
        // escape into the click that confirmed the purchase.
        try {
          // The receipt expires 30 days after the clock's present time, and the random part tells
          // two receipts for the same product apart.
          answer.receipt = signin::IssueCredential(
              key, signin::Credential{signin::Provider::Store, productId, clock() + kReceiptLifetimeMs,
                                      signin::RandomHex(16)});
        } catch (const std::exception& e) {
          answer = {PurchaseAnswer::Outcome::Failed, "", e.what()};
        }
        // Handed to the device and not called here, just as the cancelled and the busy answers
        // are, so the caller gets them all the same way.
        device.Post([done = std::move(done), answer] {
          if (done) done(answer);
        });
      }) {}

LocalPurchaseStore::~LocalPurchaseStore() = default;

void LocalPurchaseStore::Purchase(const std::string& productId, const std::string& title,
                                  std::function<void(const PurchaseAnswer&)> done) {
  // The newcomer is failed before productId_ and done_ are touched, so the purchase on screen
  // keeps its own.
  if (dialog_) {  // one purchase is confirmed at a time
    device_.Post([done = std::move(done)] {
      if (done) done({PurchaseAnswer::Outcome::Failed, "", "another purchase is waiting for its confirmation"});
    });
    return;
  }
  productId_ = productId;
  done_ = std::move(done);
  ShowDialog(title);
}

void LocalPurchaseStore::ShowDialog(const std::string& title) {
  World& w = device_.world();
  SceneObject& canvas = w.CreateObject(kDialog);
  canvas.Attach<Canvas>().sortingOrder = kOverEverything;
  SceneObject& cover = Placed(canvas, "Cover", {0, 0}, {0, 0});
  cover.FindComponent<UiRect>()->Stretch();
  cover.Attach<Image>().color = {0, 0, 0, 0.7f};
  SceneObject& box = Placed(cover, "Box", {0, 0}, {1100, 520});
  box.Attach<Image>().color = {0.1f, 0.12f, 0.1f, 1};
  Caption(box, "Title", "BUY " + title + "?", {0, 170}, {1000, 80}).fontSize = 44;
  Caption(box, "Notice", kNoMoneyCharged, {0, 50}, {1000, 80});
  // The buttons are 320 wide and centred at -200 and 200, so they end at -40 and 40 and leave a
  // gap of 80 between them.
  DialogButton(box, "LocalStoreConfirm", "CONFIRM", {-200, -150})
      .clickActions.Add([this] { Answer(PurchaseAnswer::Outcome::Purchased); });
  DialogButton(box, "LocalStoreCancel", "CANCEL", {200, -150})
      .clickActions.Add([this] { Answer(PurchaseAnswer::Outcome::Cancelled); });
  // Everything above hangs under this canvas, so Answer has one object to destroy. From here on
  // the store counts as busy.
  dialog_ = Ref<SceneObject>(canvas);
}

void LocalPurchaseStore::Answer(PurchaseAnswer::Outcome outcome) {
  // A second click finds the dialog gone and does nothing, so the callback is used once.
  if (!dialog_) return;
  device_.world().Destroy(*dialog_);
  dialog_ = {};
  // The callback leaves the member, and dialog_ is already empty, before any outside code runs. A
  // callback that starts the next purchase finds the store free and does not overwrite itself.
  auto done = std::move(done_);
  done_ = nullptr;
  // Confirming is not yet success: the receipt source may still answer Failed.
  if (outcome == PurchaseAnswer::Outcome::Purchased) return receipts_(productId_, std::move(done));
  device_.Post([done = std::move(done)] {
    if (done) done({PurchaseAnswer::Outcome::Cancelled, "", ""});
  });
}

void ProvideServerPurchaseStore(Device& device, std::shared_ptr<NetworkBackendClient> server) {
  // The device keeps the store, so a shared pointer in the lambda would keep the client alive for
  // as long as the store is installed.
  std::weak_ptr<NetworkBackendClient> weak = server;
  device.Provide<PurchaseClient>(std::make_shared<LocalPurchaseStore>(
      device, [weak](const std::string& productId, std::function<void(const PurchaseAnswer&)> done) {
        auto backend = weak.lock();
        if (!backend) return;
        backend->RequestStandInReceipt(productId, [done = std::move(done)](const std::string& receipt,
                                                                           const std::string& error) {
          if (!done) return;
          // An empty receipt is the sign of failure, and only then is the error passed on.
          if (receipt.empty()) return done({PurchaseAnswer::Outcome::Failed, "", error});
          done({PurchaseAnswer::Outcome::Purchased, receipt, ""});
        });
      }));
}

bool ProvideLocalPurchaseStore(Device& device, const std::filesystem::path& dataDir, std::string* error) {
  auto key = signin::LoadOrCreateSigningKey(backend::PurchaseKeyPath(dataDir), error);
  // This returns before Provide, so without a key the device keeps whatever purchase client it
  // had.
  if (!key) return false;
  device.Provide<PurchaseClient>(std::make_shared<LocalPurchaseStore>(device, std::move(*key)));
  return true;
}

}  // namespace brakmoor
