#pragma once
// A UDP relay on loopback that loses a share of the datagrams, both ways: clients send to
// port(), each client gets a socket of its own toward the upstream port, and every datagram
// either way is dropped with the chance given (from a seeded generator), and every one while
// the relay is paused (a network that stalls). It serves on a thread of its own until it is
// destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace brakmoor::test {

class LossyUdpRelay {
 public:
  LossyUdpRelay(std::uint16_t upstreamPort, double loss, std::uint64_t seed = 1)
      : upstream_(Loopback(upstreamPort)), loss_(loss), random_(seed) {
    listen_ = Bound(0);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LossyUdpRelay() {
    stop_ = true;
    thread_.join();
    for (auto& [client, fd] : upstreamOf_) ::close(fd);
    ::close(listen_);
  }
  LossyUdpRelay(const LossyUdpRelay&) = delete;
  LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

  std::uint16_t port() const { return port_; }
  std::uint64_t relayed() const { return relayed_; }
  std::uint64_t dropped() const { return dropped_; }
  // While paused nothing gets through, either way.
  void Pause(bool paused) { paused_ = paused; }

 private:
  using Client = std::tuple<std::uint32_t, std::uint16_t>;

  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int Bound(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in a = Loopback(port);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return fd;
  }
  bool Lost() { return std::uniform_real_distribution<double>(0, 1)(random_) < loss_; }

  void Serve() {
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      std::vector<sockaddr_in> clients{{}};
      for (auto& [client, fd] : upstreamOf_) {
        fds.push_back({fd, POLLIN, 0});
        sockaddr_in a = Loopback(std::get<1>(client));
        a.sin_addr.s_addr = std::get<0>(client);
        clients.push_back(a);
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got =
            ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got < 0) continue;
        if (paused_ || Lost()) {
          ++dropped_;
          continue;
        }
        ++relayed_;
        if (i == 0) {  // from a client, up
          const Client client{from.sin_addr.s_addr, ntohs(from.sin_port)};
          auto it = upstreamOf_.find(client);
          if (it == upstreamOf_.end()) it = upstreamOf_.emplace(client, Bound(0)).first;
          ::sendto(it->second, buffer.data(), static_cast<std::size_t>(got), 0,
                   reinterpret_cast<const sockaddr*>(&upstream_), sizeof upstream_);
        } else {  // from upstream, down to its client
          ::sendto(listen_, buffer.data(), static_cast<std::size_t>(got), 0,
                   reinterpret_cast<const sockaddr*>(&clients[i]), sizeof clients[i]);
        }
      }
    }
  }

  sockaddr_in upstream_;
  double loss_;
  std::mt19937_64 random_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::map<Client, int> upstreamOf_;  // touched by the relay's thread only
  std::atomic<bool> stop_{false}, paused_{false};
  std::atomic<std::uint64_t> relayed_{0}, dropped_{0};
  std::thread thread_;
};

}  // namespace brakmoor::test
