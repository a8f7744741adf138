/*
 * Turns a room message into a packet and a packet back into a message. A packet is a version byte,
 * a type byte holding the message's index in the Message variant, then the fields in little-endian
 * order. One Fields list per message names its fields once, and EncodeInto runs it with a Writer
 * that appends bytes, Decode with a Reader that consumes them, so the two directions share one
 * order. The Reader keeps a failure flag that stays set, and Decode hands back a message only when
 * no field failed and no byte is left over.
 */
#include "services/rooms/wire.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace brakmoor::rooms::wire {
namespace {

// Caps of one field, given where the field is listed.
struct Cap {
  // The longest string the reader accepts, in bytes. The writer takes a Cap only so that both
  // sides fit the same field list, and does not compare against it.
  std::size_t bytes;
};
constexpr Cap kName{kMaxName}, kTextCap{kMaxText}, kTicketCap{kMaxTicket};

// An object id written compactly: its member part (the top 12 bits) and its count (the low
// 20) as two varints, so every int32 has one encoding and a member's first objects take two
// bytes.
struct CompactId {
  // A reference, so the temporary built in a field list still lets the reader store into the
  // message itself.
  std::int32_t& id;
};
// The count of trailing zeros is the base-2 logarithm only while kObjectsPerMember is a power of
// two. With 20 count bits the mask is 0xfffff and the largest member part is 0xfff.
constexpr unsigned kCountBits = std::countr_zero(static_cast<unsigned>(kObjectsPerMember));
constexpr std::uint32_t kCountMask = (1u << kCountBits) - 1;
constexpr std::uint32_t kMemberPartMax = 0xffffffffu >> kCountBits;

// Appends fields to a buffer it does not own. It cannot fail and checks no cap: the caller keeps
// strings and lists within their limits, since lengths are narrowed to the 16-bit or 8-bit prefix
// written before them.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

  void operator()(bool v) { U8(v ? 1 : 0); }
  void operator()(std::uint8_t v) { U8(v); }
  void operator()(std::uint16_t v) { Le(v); }
  void operator()(std::uint32_t v) { Le(v); }
  void operator()(std::int32_t v) { Le(static_cast<std::uint32_t>(v)); }
  // The bit pattern goes out unchanged, so a NaN or infinity is written as it is and the reader
  // then refuses the packet.
  void operator()(float v) { Le(std::bit_cast<std::uint32_t>(v)); }
  void operator()(const Vector3& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
  void operator()(const Quaternion& q) { (*this)(q.x), (*this)(q.y), (*this)(q.z), (*this)(q.w); }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(E e) {
    U8(static_cast<std::uint8_t>(e));
  }
  void operator()(const std::string& s, Cap) {
    Le(static_cast<std::uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void operator()(const std::vector<std::uint8_t>& bytes, std::size_t) {
    Le(static_cast<std::uint16_t>(bytes.size()));
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  // Stream values only: an 8-bit count.
  void operator()(const std::vector<float>& values, std::size_t) {
    U8(static_cast<std::uint8_t>(values.size()));
    for (float v : values) (*this)(v);
  }
  // The id is split as unsigned, so negative ids work too. Id 3145733 is 3 * 2^20 + 5 and goes out
  // as the two bytes 03 05, while -1 takes five bytes, one more than a plain int32.
  void operator()(CompactId c) {
    const auto u = static_cast<std::uint32_t>(c.id);
    Varint(u >> kCountBits);
    Varint(u & kCountMask);
  }
  void operator()(const std::vector<std::string>& names, std::size_t) {
    Le(static_cast<std::uint16_t>(names.size()));
    for (const auto& n : names) (*this)(n, kName);
  }
  void operator()(const Value& v) {
    // The variant index is the type tag on the wire, so the order of the alternatives in Value
    // must agree with the cases in the reader.
    U8(static_cast<std::uint8_t>(v.index()));
    std::visit(
        [&](const auto& x) {
          // A string has no overload without a cap, so it is sent down its own branch; the other
          // alternatives go to their one-argument overloads.
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) (*this)(x, kTextCap);
          else (*this)(x);
        },
        v);
  }
  void operator()(const Table& t) {
    Le(static_cast<std::uint16_t>(t.size()));
    for (const auto& [k, v] : t) (*this)(k, kName), (*this)(v);
  }
  void operator()(const CallArgs& args) {
    Le(static_cast<std::uint16_t>(args.size()));
    for (const CallArg& a : args) {
      // Same tagging as for Value, with the two further alternatives Vector3 and Quaternion as
      // tags 4 and 5.
      U8(static_cast<std::uint8_t>(a.index()));
      std::visit(
          [&](const auto& x) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) (*this)(x, kTextCap);
            else (*this)(x);
          },
          a);
    }
  }
  template <class T>
  void operator()(const std::vector<T>& list, std::size_t) {
    Le(static_cast<std::uint16_t>(list.size()));
    // Fields is declared further down. The call depends on T, so it is looked up when the template
    // is instantiated, through the namespace of its arguments.
    for (const T& item : list) Fields(*this, const_cast<T&>(item));  // the writer only reads
  }
  template <class T>
  void operator()(const T& nested)
    requires requires(Writer& w, T& n) { Fields(w, n); }
  {
    Fields(*this, const_cast<T&>(nested));
  }

 private:
  void U8(std::uint8_t v) { out_.push_back(v); }
  void Varint(std::uint32_t v) {
    // Low seven bits go first, with the top bit set while more follow. 300 becomes AC 02: 300 &
    // 0x7f is 0x2c, plus 0x80, then 300 >> 7 is 2.
    for (; v >= 0x80; v >>= 7) U8(static_cast<std::uint8_t>(v | 0x80));
    U8(static_cast<std::uint8_t>(v));
  }
  template <class U>
  void Le(U v) {
    // Shifting rather than copying memory makes the byte order independent of the machine: 0x1234
    // as 16 bits is always 34 12.
    for (std::size_t i = 0; i < sizeof(U); ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

// Reads fields from a packet it does not own, so the bytes must outlive it. After the first
// failure ok_ stays false, and later reads yield zero or nothing without moving on, which is why
// the field lists need no checks between fields. What was filled in by then is meaningless and
// must be dropped.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  bool ok() const { return ok_; }
  bool done() const { return ok_ && pos_ == in_.size(); }

  void operator()(bool& v) {
    const std::uint8_t b = U8();
    // Only 0 and 1 are accepted, so a bool has a single encoding.
    if (b > 1) ok_ = false;
    v = b == 1;
  }
  void operator()(std::uint8_t& v) { v = U8(); }
  void operator()(std::uint16_t& v) { v = Le<std::uint16_t>(); }
  void operator()(std::uint32_t& v) { v = Le<std::uint32_t>(); }
  void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(Le<std::uint32_t>()); }
  void operator()(float& v) {
    v = std::bit_cast<float>(Le<std::uint32_t>());
    // Non-finite numbers stop here, so positions, rotations and stream values in a decoded message
    // can be used in arithmetic without testing for NaN.
    if (!std::isfinite(v)) ok_ = false;
  }
  void operator()(Vector3& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
  void operator()(Quaternion& q) { (*this)(q.x), (*this)(q.y), (*this)(q.z), (*this)(q.w); }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(E& e) {
    const std::uint8_t v = U8();
    // The bound comes from LastOf, so a new last enumerator must be entered there too, or packets
    // carrying it are refused.
    if (v > static_cast<std::uint8_t>(LastOf(E{}))) ok_ = false;
    e = static_cast<E>(v);
  }
  void operator()(std::string& s, Cap cap) {
    // The length is checked against the cap and the bytes left before anything is copied: a prefix
    // of 60000 with ten bytes behind it fails without an allocation.
    const std::size_t n = Count(cap.bytes, 1);
    if (!ok_) return;
    s.assign(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
  }
  void operator()(std::vector<std::uint8_t>& bytes, std::size_t cap) {
    const std::size_t n = Count(cap, 1);
    if (!ok_) return;
    bytes.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
  }
  void operator()(std::vector<float>& values, std::size_t cap) {
    const std::size_t n = Count<std::uint8_t>(cap, 4);
    values.resize(ok_ ? n : 0);
    for (float& v : values) (*this)(v);
  }
  void operator()(CompactId c) {
    // Each half is bounded to its own bits, so the shift loses nothing and the count cannot spill
    // into the member part.
    const std::uint32_t member = Varint(kMemberPartMax);
    const std::uint32_t count = Varint(kCountMask);
    c.id = static_cast<std::int32_t>(member << kCountBits | count);
  }
  void operator()(std::vector<std::string>& names, std::size_t cap) {
    // Two bytes is the least a name can take, its length prefix with no characters.
    const std::size_t n = Count(cap, 2);
    names.resize(ok_ ? n : 0);
    for (auto& name : names) (*this)(name, kName);
  }
  void operator()(Value& v) {
    switch (U8()) {
      case 0: v = Read<bool>(); break;
      case 1: v = Read<std::int32_t>(); break;
      case 2: v = Read<float>(); break;
      case 3: {
        std::string s;
        (*this)(s, kTextCap);
        v = std::move(s);
        break;
      }
      default: ok_ = false;
    }
  }
  void operator()(Table& t) {
    // The smallest entry is four bytes: two for the key's length, one for the tag and one for a
    // bool.
    const std::size_t n = Count(kMaxTableEntries, 4);
    for (std::size_t i = 0; ok_ && i < n; ++i) {
      std::string key;
      Value value;
      (*this)(key, kName);
      (*this)(value);
      // Keys come in ascending order, as the writer sends a table, so a packet has one
      // encoding: a key out of order (or twice) is refused.
      if (!ok_) break;
      // Strictly ascending keys are needed: "a", "b", "b" fails at the third. It also makes the
      // end the right hint for the insertion below.
      if (!t.empty() && !(t.rbegin()->first < key)) {
        ok_ = false;
        break;
      }
      t.emplace_hint(t.end(), std::move(key), std::move(value));
    }
  }
  void operator()(CallArgs& args) {
    const std::size_t n = Count(kMaxArgs, 1);
    for (std::size_t i = 0; ok_ && i < n; ++i) {
      switch (U8()) {
        case 0: args.emplace_back(Read<bool>()); break;
        case 1: args.emplace_back(Read<std::int32_t>()); break;
        case 2: args.emplace_back(Read<float>()); break;
        case 3: {
          std::string s;
          (*this)(s, kTextCap);
          args.emplace_back(std::move(s));
          break;
        }
        case 4: args.emplace_back(Read<Vector3>()); break;
        case 5: args.emplace_back(Read<Quaternion>()); break;
        default: ok_ = false;
      }
    }
  }
  template <class T>
  void operator()(std::vector<T>& list, std::size_t cap) {
    const std::size_t n = Count(cap, 1);
    // Elements are added one by one and the loop ends at the first failure, so a large count alone
    // cannot make the list grow far beyond the data that arrived.
    for (std::size_t i = 0; ok_ && i < n; ++i) Fields(*this, list.emplace_back());
  }
  template <class T>
  void operator()(T& nested)
    requires requires(Reader& r, T& n) { Fields(r, n); }
  {
    Fields(*this, nested);
  }

 private:
  // The last value of each enumeration on the wire.
  static Channel LastOf(Channel) { return Channel::Unreliable; }
  static CallTarget LastOf(CallTarget) { return CallTarget::OneMember; }
  static EventAudience LastOf(EventAudience) { return EventAudience::Host; }
  static JoinKind LastOf(JoinKind) { return JoinKind::Random; }
  static Refusal LastOf(Refusal) { return Refusal::NoGreeting; }

  template <class T>
  T Read() {
    T v{};
    (*this)(v);
    return v;
  }
  // A length prefix, refused past `cap` or past what the bytes left could hold at
  // `minBytes` each.
  template <class Prefix = std::uint16_t>
  std::size_t Count(std::size_t cap, std::size_t minBytes) {
    const std::size_t n = Le<Prefix>();
    // pos_ never passes the end, so the subtraction cannot wrap. A count of 5 at four bytes each
    // needs 20 bytes left; with 19 it is refused.
    if (!ok_ || n > cap || n * minBytes > in_.size() - pos_) {
      ok_ = false;
      return 0;
    }
    return n;
  }
  std::uint8_t U8() {
    if (!ok_ || pos_ >= in_.size()) {
      ok_ = false;
      return 0;
    }
    return in_[pos_++];
  }
  // A varint up to `max`, in its shortest form (a trailing zero group would give one value
  // two encodings).
  std::uint32_t Varint(std::uint32_t max) {
    // Kept in 64 bits so the fifth group, shifted by 28, keeps its high bits and is still compared
    // correctly with max.
    std::uint64_t v = 0;
    for (unsigned shift = 0; shift < 32; shift += 7) {
      const std::uint8_t b = U8();
      // 85 00 would also mean 5, so a zero byte after the first is refused. With max 0xfff, 80 20
      // gives 0x20 << 7 = 4096 and fails the next test.
      if (!ok_ || (b == 0 && shift > 0)) break;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (v > max) break;
      if (!(b & 0x80)) return static_cast<std::uint32_t>(v);
    }
    ok_ = false;
    return 0;
  }
  template <class U>
  U Le() {
    if (!ok_ || in_.size() - pos_ < sizeof(U)) {
      ok_ = false;
      return 0;
    }
    U v = 0;
    // The cast back to U is needed because 16-bit operands are widened to int by the shift and the
    // or.
    for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(in_[pos_ + i]) << (8 * i)));
    pos_ += sizeof(U);
    return v;
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// ---- The fields of each message, in wire order: one list serves the writer and the reader.

template <class A> void Fields(A& a, Hello& m) { a(m.protocol), a(m.appVersion, kName), a(m.ticket, kTicketCap), a(m.memberName, kName); }
template <class A> void Fields(A& a, SetMemberName& m) { a(m.name, kName); }
// A message without fields still needs its empty list; its packet is just the two header bytes.
template <class A> void Fields(A&, JoinLobby&) {}
template <class A> void Fields(A&, LeaveLobby&) {}
template <class A> void Fields(A& a, CreateRoom& m) {
  // The comma operator evaluates left to right, which fixes the wire order. Reordering, adding or
  // removing a field changes the format for both ends.
  a(m.name, kName), a(m.maxMembers), a(m.open), a(m.listed), a(m.properties), a(m.lobbyKeys, kMaxTableEntries),
      a(m.memberProperties);
}
template <class A> void Fields(A& a, JoinRoom& m) { a(m.name, kName), a(m.memberProperties); }
template <class A> void Fields(A& a, JoinRandom& m) { a(m.expected), a(m.memberProperties); }
template <class A> void Fields(A&, LeaveRoom&) {}
template <class A> void Fields(A& a, SetRoomFlags& m) { a(m.epoch), a(m.open), a(m.listed); }
template <class A> void Fields(A& a, SetMemberProperties& m) { a(m.member), a(m.changes); }
template <class A> void Fields(A& a, LoadScene& m) { a(m.epoch), a(m.scene, kName); }
template <class A> void Fields(A& a, Spawn& m) {
  a(m.object), a(m.templateName, kName), a(m.position), a(m.rotation), a(m.group), a(m.scene, kName);
}
template <class A> void Fields(A& a, Despawn& m) { a(m.object); }
template <class A> void Fields(A& a, DefineName& m) { a(m.method, kName); }
template <class A> void Fields(A& a, Call& m) { a(m.object), a(m.method), a(m.target), a(m.member), a(m.args); }
template <class A> void Fields(A& a, RaiseEvent& m) { a(m.code), a(m.content, kMaxEventBytes), a(m.audience), a(m.cache); }
// Here and in StreamRelay the object id is compact, since streams repeat at the send rate; the
// other messages carry the id in plain form.
template <class A> void Fields(A& a, Stream& m) { a(CompactId{m.object}), a(m.sequence), a(m.values, kMaxStreamValues); }
template <class A> void Fields(A& a, Welcome& m) { a(m.memberName, kName); }
template <class A> void Fields(A& a, Refused& m) { a(m.why), a(m.message, kTextCap); }
template <class A> void Fields(A&, LobbyJoined&) {}
template <class A> void Fields(A&, LobbyLeft&) {}
template <class A> void Fields(A& a, RoomEntry& m) {
  a(m.name, kName), a(m.maxMembers), a(m.memberCount), a(m.open), a(m.listed), a(m.removed), a(m.properties);
}
template <class A> void Fields(A& a, RoomList& m) { a(m.rooms, kMaxListEntries); }
template <class A> void Fields(A& a, JoinFailed& m) { a(m.kind), a(m.why), a(m.message, kTextCap); }
// Not a packet of its own where it is used: Joined carries a list of these and MemberEntered a
// single one, both through the nested overloads.
template <class A> void Fields(A& a, Member& m) { a(m.number), a(m.name, kName), a(m.properties); }
template <class A> void Fields(A& a, Joined& m) {
  a(m.name, kName), a(m.maxMembers), a(m.open), a(m.listed), a(m.properties), a(m.lobbyKeys, kMaxTableEntries),
      a(m.members, kMaxListEntries), a(m.you), a(m.host), a(m.epoch), a(m.scene, kName), a(m.created);
}
template <class A> void Fields(A& a, MemberEntered& m) { a(m.member); }
template <class A> void Fields(A& a, MemberLeft& m) { a(m.number); }
template <class A> void Fields(A& a, HostChanged& m) { a(m.number), a(m.epoch); }
template <class A> void Fields(A& a, MemberProperties& m) { a(m.member), a(m.changes); }
template <class A> void Fields(A& a, RoomFlags& m) { a(m.open), a(m.listed); }
template <class A> void Fields(A&, RoomLeft&) {}
template <class A> void Fields(A& a, SceneChanged& m) { a(m.scene, kName); }
template <class A> void Fields(A& a, NameDefined& m) { a(m.id), a(m.method, kName); }
template <class A> void Fields(A& a, Spawned& m) {
  a(m.object), a(m.owner), a(m.templateName, kName), a(m.position), a(m.rotation), a(m.group), a(m.scene, kName);
}
template <class A> void Fields(A& a, Despawned& m) { a(m.object); }
template <class A> void Fields(A& a, CallRelay& m) { a(m.object), a(m.sender), a(m.method), a(m.args); }
template <class A> void Fields(A& a, EventRelay& m) { a(m.sender), a(m.code), a(m.content, kMaxEventBytes); }
template <class A> void Fields(A& a, StreamRelay& m) {
  a(CompactId{m.object}), a(m.sequence), a(m.values, kMaxStreamValues);
}
template <class A> void Fields(A& a, MemberRenamed& m) { a(m.number), a(m.name, kName); }

// The writer takes const messages; the field lists are written once, for mutable ones.
template <class M>
void Write(Writer& w, const M& m) {
  Fields(w, const_cast<M&>(m));  // the writer only reads
}

// Turns the type byte, known only at run time, into a static message type by trying index 0, 1, 2
// and so on. The position in the variant is therefore the wire number, and moving an alternative
// changes the protocol.
template <std::size_t I = 0>
std::optional<Message> ReadAlternative(std::size_t type, Reader& r) {
  if constexpr (I < std::variant_size_v<Message>) {
    if (type == I) {
      std::variant_alternative_t<I, Message> m;
      Fields(r, m);
      // Covers a failed field as well as bytes left after the last one.
      if (!r.done()) return std::nullopt;
      return Message(std::in_place_index<I>, std::move(m));
    }
    return ReadAlternative<I + 1>(type, r);
  } else {
    // The type byte is past the last alternative.
    return std::nullopt;
  }
}

}  // namespace

const char* RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::None: return "";
    case Refusal::NotAllowed: return "Operation not allowed";
    case Refusal::RoomFull: return "Game full";
    case Refusal::RoomClosed: return "Game closed";
    case Refusal::NoSuchRoom: return "Game does not exist";
    case Refusal::NameTaken: return "A game with this name already exists";
    case Refusal::NoRandomMatch: return "No match found";
    case Refusal::BadTicket: return "The session ticket was not accepted";
    case Refusal::BadVersion: return "The client's version is not served here";
    case Refusal::BadMessages: return "Too many invalid messages";
    case Refusal::ServerFull: return "The server is full";
    case Refusal::LimitReached: return "A limit of this connection was reached";
    case Refusal::BadRequest: return "The request was not valid";
    case Refusal::Replaced: return "This session connected again elsewhere";
    case Refusal::NoGreeting: return "The connection did not say who it is in time";
  }
  // Reached for a value outside the enumeration. The switch has no default, so compilers that warn
  // about unhandled enumerators can point out a new one.
  return "";
}

// Replaces what out held. Clearing keeps the capacity, so a caller that passes the same buffer
// again usually avoids an allocation.
void EncodeInto(const Message& message, std::vector<std::uint8_t>& out) {
  out.clear();
  out.push_back(kVersion);
  out.push_back(static_cast<std::uint8_t>(message.index()));
  Writer w(out);
  std::visit([&](const auto& m) { Write(w, m); }, message);
}

std::vector<std::uint8_t> Encode(const Message& message) {
  std::vector<std::uint8_t> out;
  EncodeInto(message, out);
  return out;
}

std::optional<Message> Decode(std::span<const std::uint8_t> packet) {
  // The size test comes first because the version and type bytes are read by index, and a packet
  // of exactly two bytes leaves an empty body.
  if (packet.size() < 2 || packet.size() > kMaxPacket || packet[0] != kVersion) return std::nullopt;
  Reader r(packet.subspan(2));
  auto m = ReadAlternative(packet[1], r);
  if (!m || !r.ok()) return std::nullopt;
  return m;
}

// Length is counted in bytes, not characters. The reader checks a name's length only, so an empty
// name or one with control characters decodes and has to be tested with this separately.
bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return false;
  // Unsigned, so the bytes of multi-byte UTF-8 characters compare as 0x80 and above and pass; as
  // signed chars they would fall below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace brakmoor::rooms::wire
