#pragma once
// The rooms of a server whose hosts each run a room core of their own: which core holds each
// room name, what the lobby shows of it and what a random join matches against, and what the
// server's limits count over every core (its peers, its peers per address, the connection each
// session ticket holds). The cores keep it current as their rooms change and ask it on
// creations, joins and lobby entries; the traffic inside a room never touches it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/rooms/wire.h"

namespace brakmoor::rooms {

class RoomDirectory {
 public:
  struct Listing {
    std::size_t core = 0;
    wire::RoomEntry entry;   // what the lobby shows of it (open and listed included)
    wire::Table properties;  // every property, for a random join
    bool full = false;
  };
  enum class Claim { Made, Taken, TooMany };

  // The name for a new room of `core`, unless a room of any core has it or `maxRooms` are open.
  Claim ClaimRoom(const std::string& name, std::size_t core, int maxRooms);
  void Update(const std::string& name, Listing listing);
  void Remove(const std::string& name);
  std::optional<std::size_t> CoreOf(std::string_view name) const;
  std::size_t roomCount() const;
  // The rooms open over every core and their members together, for the fleet's directory.
  struct Load {
    std::int64_t rooms = 0;
    std::int64_t members = 0;
  };
  Load load() const;
  // The lobby's entries of every listed room, by name.
  std::vector<wire::RoomEntry> Listed() const;
  // Open, listed, not full rooms whose properties hold every pair of `expected`, by name.
  std::vector<std::pair<std::string, std::size_t>> RandomFits(const wire::Table& expected) const;

  // Peers over every core, and from one address; each returns the count with this one.
  int AddPeer();
  void RemovePeer();
  int AddAddress(const std::string& address);
  void RemoveAddress(const std::string& address);
  // `peer` holds `ticket` now; the peer that held it before (0: none).
  std::uint64_t HoldTicket(const std::string& ticket, std::uint64_t peer);
  void ReleaseTicket(const std::string& ticket, std::uint64_t peer);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Listing, std::less<>> rooms_;
  int peers_ = 0;
  std::unordered_map<std::string, int> addresses_;
  std::unordered_map<std::string, std::uint64_t> tickets_;
};

}  // namespace brakmoor::rooms
