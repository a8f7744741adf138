#pragma once
// Weak references to scene objects and components. A reference reads as empty once the
// thing it names has been destroyed (at the end of the frame in which Destroy was called),
// so no raw pointer has to outlive a frame.

#include <memory>
#include <type_traits>

namespace brakmoor {

// Shared between a live thing and every reference to it; cleared when the thing dies.
struct LifeToken {
  bool alive = true;
};

// Base of anything that can be referenced weakly.
class Referenceable {
 public:
  Referenceable() : token_(std::make_shared<LifeToken>()) {}
  Referenceable(const Referenceable&) = delete;
  Referenceable& operator=(const Referenceable&) = delete;
  virtual ~Referenceable() { token_->alive = false; }

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
  bool alive() const { return token_->alive; }

 protected:
  void MarkDead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
};

// For work that may finish after its optional owner is gone: the owner's token, held by the
// work, and whether the owner it named has died since (no owner: never gone).
inline std::shared_ptr<LifeToken> TokenOf(const Referenceable* owner) { return owner ? owner->lifeToken() : nullptr; }
inline bool OwnerGone(const std::shared_ptr<LifeToken>& token) { return token && !token->alive; }

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), token_(p ? p->lifeToken() : nullptr) {}
  Ref(T& r) : Ref(&r) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), token_(o.get() ? o.get()->lifeToken() : nullptr) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace brakmoor
