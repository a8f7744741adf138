#pragma once
// Calls by name: each component class lists the operations that may be started by name
// (after a delay, from an animation event, as a remote call or from a button binding),
// with their argument types. One table per class, built once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace brakmoor {

class Component;

using CallArg = std::variant<bool, std::int32_t, float, std::string, Vector3, Quaternion>;
using CallArgs = std::vector<CallArg>;

enum class CallArgType { Bool, Int32, Float, String, Vector3, Quaternion };

template <class T>
constexpr CallArgType CallArgTypeOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) return CallArgType::Bool;
  else if constexpr (std::is_same_v<U, std::int32_t>) return CallArgType::Int32;
  else if constexpr (std::is_same_v<U, float>) return CallArgType::Float;
  else if constexpr (std::is_same_v<U, std::string>) return CallArgType::String;
  else if constexpr (std::is_same_v<U, Vector3>) return CallArgType::Vector3;
  else if constexpr (std::is_same_v<U, Quaternion>) return CallArgType::Quaternion;
  else static_assert(sizeof(U) == 0, "unsupported argument type for a call by name");
}

inline CallArgType TypeOf(const CallArg& a) { return static_cast<CallArgType>(a.index()); }

struct CallEntry {
  std::string name;
  std::vector<CallArgType> signature;
  std::function<void(Component&, const CallArgs&)> invoke;

  bool Accepts(const CallArgs& args) const {
    if (args.size() != signature.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
      if (TypeOf(args[i]) != signature[i]) return false;
    return true;
  }
};

class CallTable {
 public:
  CallTable() = default;
  explicit CallTable(std::vector<CallEntry> entries, const CallTable* base = nullptr)
      : entries_(std::move(entries)), base_(base) {}

  // An entry calling member function `m` of component class C.
  template <class C, class... A>
  static CallEntry Entry(std::string name, void (C::*m)(A...)) {
    return {std::move(name), {CallArgTypeOf<A>()...},
            [m](Component& c, const CallArgs& args) { Call(static_cast<C&>(c), m, args, std::index_sequence_for<A...>{}); }};
  }

  const CallEntry* Find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return base_ ? base_->Find(name) : nullptr;
  }
  const std::vector<CallEntry>& entries() const { return entries_; }

 private:
  template <class C, class... A, std::size_t... I>
  static void Call(C& c, void (C::*m)(A...), const CallArgs& args, std::index_sequence<I...>) {
    (c.*m)(std::get<std::remove_cvref_t<A>>(args[I])...);
  }

  std::vector<CallEntry> entries_;
  const CallTable* base_ = nullptr;
};

}  // namespace brakmoor
