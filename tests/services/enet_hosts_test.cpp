// Several ENet hosts on one port behind one handler: peers that came by different hosts reach
// each other, a peer of another host can be dropped, and nobody else can take the port.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/net/enet_hosts.h"

namespace brakmoor::test {
namespace {

using net::PeerId;

// Relays every packet to all other peers; "drop" ends every other peer's connection instead.
struct Relay final : net::PeerHandler {
  net::EnetHosts* hosts = nullptr;
  std::set<PeerId> peers;
  void Connected(PeerId p, std::string_view) override { peers.insert(p); }
  void Disconnected(PeerId p) override { peers.erase(p); }
  void Received(PeerId from, std::uint8_t channel, std::span<const std::uint8_t> packet) override {
    if (std::string(packet.begin(), packet.end()) == "drop") {
      for (PeerId p : std::exchange(peers, {from}))
        if (p != from) hosts->Drop(p);
      return;
    }
    std::vector<PeerId> to;
    for (PeerId p : peers)
      if (p != from) to.push_back(p);
    hosts->SendToMany(to, channel, net::Delivery::Reliable, packet);
  }
};

struct Client {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false, disconnected = false;
  std::vector<std::string> got;
  explicit Client(std::uint16_t port) {
    host = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    peer = enet_host_connect(host, &a, 1, 0);
  }
  ~Client() { enet_host_destroy(host); }
  void Poll() {
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        got.emplace_back(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
      }
    }
  }
  void Send(const std::string& text) {
    enet_peer_send(peer, 0, enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
  }
};

bool Until(std::vector<std::unique_ptr<Client>>& clients, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < end) {
    for (auto& c : clients) c->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(EnetHosts, PeersOfDifferentHostsReachEachOtherAndCanBeDropped) {
  ASSERT_TRUE(net::StartEnet());
  Relay relay;
  net::EnetHostsOptions o;
  o.maxPeers = 2 * net::kPeersPerEnetHost;  // two hosts
  std::string error;
  auto hosts = net::EnetHosts::Open(o, relay, &error);
  ASSERT_TRUE(hosts) << error;
  ASSERT_EQ(hosts->hostCount(), 2u);
  relay.hosts = hosts.get();

  // The port is taken for anyone else, with one host or several.
  o.port = hosts->port();
  EXPECT_FALSE(net::EnetHosts::Open(o, relay, &error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  o.maxPeers = 1;
  EXPECT_FALSE(net::EnetHosts::Open(o, relay, &error));

  hosts->Start(2);
  // The kernel spreads clients over the two sockets: connect until both hold some.
  std::vector<std::unique_ptr<Client>> clients;
  auto bothUsed = [&] {
    auto n = hosts->PeersPerHost();
    return n[0] > 0 && n[1] > 0;
  };
  while (!bothUsed() && clients.size() < 24) {
    clients.push_back(std::make_unique<Client>(hosts->port()));
    ASSERT_TRUE(Until(clients, [&] { return clients.back()->connected; }));
    ASSERT_TRUE(Until(clients, [&] {
      auto n = hosts->PeersPerHost();
      return n[0] + n[1] == clients.size();
    }));
  }
  ASSERT_TRUE(bothUsed()) << clients.size() << " clients all came by one host";

  for (std::size_t i = 0; i < clients.size(); ++i) clients[i]->Send("from " + std::to_string(i));
  ASSERT_TRUE(Until(clients, [&] {
    for (auto& c : clients)
      if (c->got.size() < clients.size() - 1) return false;
    return true;
  }));
  for (std::size_t i = 0; i < clients.size(); ++i) {
    std::set<std::string> got(clients[i]->got.begin(), clients[i]->got.end());
    EXPECT_EQ(got.size(), clients.size() - 1);
    EXPECT_FALSE(got.contains("from " + std::to_string(i)));
  }

  // The first client has the others dropped, those of the other host too.
  clients[0]->Send("drop");
  EXPECT_TRUE(Until(clients, [&] {
    for (std::size_t i = 1; i < clients.size(); ++i)
      if (!clients[i]->disconnected) return false;
    return true;
  }));
  EXPECT_FALSE(clients[0]->disconnected);
  auto left = hosts->PeersPerHost();
  EXPECT_EQ(left[0] + left[1], 1u);
  hosts->Stop();
}

}  // namespace
}  // namespace brakmoor::test
