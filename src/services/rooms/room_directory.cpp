/*
 * Guards the rooms and the counts shared by several cores with one mutex. Each method holds it for
 * its whole body, so a single call is atomic while two calls in a row are not. A room enters
 * through ClaimRoom as a hidden placeholder, is filled in by Update from the core that claimed it,
 * and leaves through Remove. Queries return copies, which may be out of date once the lock is
 * released.
 */
#include "services/rooms/room_directory.h"

#include <algorithm>

namespace brakmoor::rooms {

RoomDirectory::Claim RoomDirectory::ClaimRoom(const std::string& name, std::size_t core, int maxRooms) {
  std::lock_guard lock(mutex_);
  if (rooms_.contains(name)) return Claim::Taken;
  if (static_cast<int>(rooms_.size()) >= maxRooms) return Claim::TooMany;
  Listing& l = rooms_[name];
  l.core = core;
  l.entry.name = name;
  l.entry.listed = false;  // until its core says what it is
  // Keeps the placeholder out of RandomFits; the first Update replaces it whole.
  l.full = true;
  return Claim::Made;
}

void RoomDirectory::Update(const std::string& name, Listing listing) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  // A late update must neither revive a removed room nor overwrite its successor: if core 0's room
  // is removed and core 1 claims the same name, an update still coming from core 0 is dropped
  // here.
  if (it == rooms_.end() || it->second.core != listing.core) return;
  it->second = std::move(listing);
}

void RoomDirectory::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  rooms_.erase(name);
}

std::optional<std::size_t> RoomDirectory::CoreOf(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return std::nullopt;
  return it->second.core;
}

RoomDirectory::Load RoomDirectory::load() const {
  std::lock_guard lock(mutex_);
  Load load{static_cast<std::int64_t>(rooms_.size()), 0};
  for (const auto& [name, listing] : rooms_) load.members += listing.entry.memberCount;
  return load;
}

std::size_t RoomDirectory::roomCount() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

std::vector<wire::RoomEntry> RoomDirectory::Listed() const {
  std::lock_guard lock(mutex_);
  std::vector<wire::RoomEntry> out;
  for (const auto& [name, l] : rooms_)
    if (l.entry.listed) out.push_back(l.entry);
  return out;
}

std::vector<std::pair<std::string, std::size_t>> RoomDirectory::RandomFits(const wire::Table& expected) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& [name, listing] : rooms_) {
    const Listing& l = listing;
    if (!l.entry.open || !l.entry.listed || l.full) continue;
    // With an empty `expected` this is true for each room that got this far.
    const bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
      auto found = l.properties.find(kv.first);
      return found != l.properties.end() && found->second == kv.second;
    });
    if (matches) out.emplace_back(name, l.core);
  }
  return out;
}

int RoomDirectory::AddPeer() {
  std::lock_guard lock(mutex_);
  return ++peers_;
}

void RoomDirectory::RemovePeer() {
  std::lock_guard lock(mutex_);
  --peers_;
}

int RoomDirectory::AddAddress(const std::string& address) {
  std::lock_guard lock(mutex_);
  return ++addresses_[address];
}

void RoomDirectory::RemoveAddress(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto it = addresses_.find(address); it != addresses_.end() && --it->second <= 0) addresses_.erase(it);
}

std::uint64_t RoomDirectory::HoldTicket(const std::string& ticket, std::uint64_t peer) {
  std::lock_guard lock(mutex_);
  // operator[] creates an unheld ticket with 0, which is then what the caller gets.
  return std::exchange(tickets_[ticket], peer);
}

void RoomDirectory::ReleaseTicket(const std::string& ticket, std::uint64_t peer) {
  std::lock_guard lock(mutex_);
  // Once a ticket has passed from peer 7 to peer 9, a late release by 7 leaves 9's hold in place.
  if (auto it = tickets_.find(ticket); it != tickets_.end() && it->second == peer) tickets_.erase(it);
}

}  // namespace brakmoor::rooms
