#pragma once
// The platform's store of things bought with money, as the game uses it: the game asks to buy
// one product; the store asks the player to confirm and answers later, on the main thread, in
// a frame's delivery step. A purchase yields a receipt that only the game backend can turn
// into what was bought, once.

#include <functional>
#include <string>

namespace brakmoor {

struct PurchaseAnswer {
  enum class Outcome { Purchased, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  std::string receipt;  // when purchased: for the backend to check and credit
  std::string error;    // when failed
};

class PurchaseClient {
 public:
  virtual ~PurchaseClient() = default;
  // Offers `productId` (shown to the player as `title`); `done` is called once.
  virtual void Purchase(const std::string& productId, const std::string& title,
                        std::function<void(const PurchaseAnswer&)> done) = 0;
};

}  // namespace brakmoor
