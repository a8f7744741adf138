/*
 * Turns chat messages into packet bytes and back. One Fields list per message is run with Writer
 * to encode and with Reader to decode, so both directions take the same fields in the same order.
 * Decode checks the size and version, then DecodeAs finds the message type by its place in Packet
 * and fills it. Reader reports bad input by clearing ok, which then stays false, and DecodeAs
 * looks at it once after the last field.
 */
#include "services/chat/chat_wire.h"

#include <type_traits>

namespace brakmoor::chat::wire {

namespace {

class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void operator()(const std::string& s, std::size_t) {
    Int(static_cast<std::uint16_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void operator()(const std::vector<std::string>& list, std::size_t cap) {
    Int(static_cast<std::uint16_t>(list.size()));
    for (const auto& s : list) (*this)(s, cap);
  }
  void operator()(const std::vector<bool>& list, std::size_t) {
    Int(static_cast<std::uint16_t>(list.size()));
    for (bool b : list) bytes.push_back(b ? 1 : 0);
  }
  void operator()(bool b) { bytes.push_back(b ? 1 : 0); }
  template <class T>
    requires std::is_enum_v<T>
  void operator()(T e) {
    bytes.push_back(static_cast<std::uint8_t>(e));
  }
  template <class T>
    requires std::is_integral_v<T>
  void operator()(T v) {
    Int(v);
  }

 private:
  // Going through the unsigned type makes the shifts plain byte picks for negative values too: 300
  // as 16 bits gives 2C 01, and -2 as 32 bits gives FE FF FF FF.
  template <class T>
  void Int(T v) {
    using U = std::make_unsigned_t<T>;
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<U>(v) >> (8 * i)));
  }
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool ok = true;
  bool AtEnd() const { return at_ == b_.size(); }

  void operator()(std::string& s, std::size_t cap) {
    const auto n = Int<std::uint16_t>();
    if (!ok || n > cap || n > Left()) return Fail();
    s.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
  }
  void operator()(std::vector<std::string>& list, std::size_t cap) {
    const auto n = Int<std::uint16_t>();
    // Checked before the resize, so a packet cannot claim a long list it does not hold: a count of
    // 3 with 5 bytes left fails, as three lengths alone need 6.
    if (!ok || n > kMaxList || n * 2u > Left()) return Fail();  // every entry takes at least its length
    list.resize(n);
    for (auto& s : list) (*this)(s, cap);
  }
  void operator()(std::vector<bool>& list, std::size_t) {
    const auto n = Int<std::uint16_t>();
    if (!ok || n > kMaxList || n > Left()) return Fail();
    list.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      bool b = false;
      (*this)(b);
      list[i] = b;
    }
  }
  void operator()(bool& b) {
    const auto v = Int<std::uint8_t>();
    if (v > 1) return Fail();
    b = v == 1;
  }
  // A value above the enumerator named is refused, so one added past it must be named here
  // instead.
  void operator()(ChatErrorCode& e) { Enum(e, ChatErrorCode::BadVersion); }
  void operator()(ChatDisconnectReason& e) { Enum(e, ChatDisconnectReason::Lost); }
  template <class T>
    requires std::is_integral_v<T>
  void operator()(T& v) {
    v = Int<T>();
  }

 private:
  std::size_t Left() const { return b_.size() - at_; }
  void Fail() { ok = false; }
  template <class E>
  void Enum(E& e, E last) {
    const auto v = Int<std::uint8_t>();
    if (v > static_cast<std::uint8_t>(last)) return Fail();
    e = static_cast<E>(v);
  }
  template <class T>
  T Int() {
    // The whole width is checked before a byte is read, so at_ stays within the span and Left()
    // cannot wrap. After a failure this returns zero without moving on, which lets the rest of the
    // field list run to its end.
    if (!ok || Left() < sizeof(T)) {
      Fail();
      return T{};
    }
    std::make_unsigned_t<T> v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(b_[at_ + i]) << (8 * i);
    at_ += sizeof(T);
    return static_cast<T>(v);
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
};

// One field list per message, read and written alike.
template <class A> void Fields(A& a, Hello& m) { a(m.protocol), a(m.appVersion, kMaxName), a(m.ticket, kMaxTicket), a(m.userId, kMaxName); }
template <class A> void Fields(A& a, AddFriends& m) { a(m.users, kMaxName); }
template <class A> void Fields(A& a, RemoveFriends& m) { a(m.users, kMaxName); }
template <class A> void Fields(A& a, SetPresence& m) { a(m.state), a(m.hasMessage), a(m.message, kMaxText); }
template <class A> void Fields(A& a, SendPrivate& m) { a(m.recipient, kMaxName), a(m.text, kMaxText); }
template <class A> void Fields(A& a, Subscribe& m) { a(m.channels, kMaxName); }
template <class A> void Fields(A& a, Unsubscribe& m) { a(m.channels, kMaxName); }
template <class A> void Fields(A&, Welcome&) {}
template <class A> void Fields(A& a, Goodbye& m) { a(m.reason); }
template <class A> void Fields(A& a, Status& m) { a(m.user, kMaxName), a(m.state), a(m.hasMessage), a(m.message, kMaxText); }
template <class A> void Fields(A& a, Message& m) { a(m.sender, kMaxName), a(m.text, kMaxText), a(m.channel, 2 * kMaxName + 1); }
template <class A> void Fields(A& a, SubscribeResult& m) { a(m.channels, kMaxName), a(m.results, kMaxList); }
template <class A> void Fields(A& a, UnsubscribeResult& m) { a(m.channels, kMaxName); }
template <class A> void Fields(A& a, Refusal& m) { a(m.code), a(m.message, kMaxText); }

template <std::size_t I = 0>
std::optional<Packet> DecodeAs(std::size_t type, Reader& r) {
  if constexpr (I < std::variant_size_v<Packet>) {
    if (type != I) return DecodeAs<I + 1>(type, r);
    std::variant_alternative_t<I, Packet> m;
    Fields(r, m);
    if (!r.ok || !r.AtEnd()) return std::nullopt;
    return Packet(std::move(m));
  } else {
    return std::nullopt;
  }
}

}  // namespace

// Rests on the order in Packet: the client's messages stand before Welcome, at 0 to 6. Since the
// place is also the type byte, moving an alternative changes the wire format.
bool FromClient(const Packet& packet) { return packet.index() < Packet(Welcome{}).index(); }

std::vector<std::uint8_t> Encode(const Packet& packet) {
  Writer w;
  w.bytes.push_back(kVersion);
  w.bytes.push_back(static_cast<std::uint8_t>(packet.index()));
  // The field lists take their message as writable for the reader; the writer only reads it.
  std::visit([&]<class M>(const M& m) { Fields(w, const_cast<M&>(m)); }, packet);
  return std::move(w.bytes);
}

std::optional<Packet> Decode(std::span<const std::uint8_t> bytes) {
  // The size comes first, as both header bytes are read by index. Two bytes are enough for
  // Welcome, which has no fields.
  if (bytes.size() < 2 || bytes.size() > kMaxPacket || bytes[0] != kVersion) return std::nullopt;
  Reader r(bytes.subspan(2));
  return DecodeAs(bytes[1], r);
}

}  // namespace brakmoor::chat::wire
