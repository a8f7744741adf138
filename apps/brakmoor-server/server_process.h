#pragma once
// The server process: the backend core of the data folder, its database thread, the
// network threads and the listeners on them. Run() serves until SIGINT or SIGTERM (or
// RequestStop), then stops cleanly: no new connections, requests in flight are answered
// (for at most the grace period), the database thread finishes its queue and the database
// is closed.

#include <atomic>
#include <filesystem>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <vector>

#include "services/backend/server/backend_service.h"
#include "services/directory/node_directory.h"
#include "services/directory/node_registration.h"
#include "services/net/io_pool.h"
#include "services/net/listener.h"
#include "services/net/server_log.h"
#include "services/net/server_settings.h"

namespace brakmoor::server {

class HttpListener;
class RoomsListener;
class ChatListener;
class MetricsListener;
}  // namespace brakmoor::server

namespace brakmoor {
class FolderLock;
}

namespace brakmoor::server {

// `$XDG_DATA_HOME/brakmoor-server`, else `~/.local/share/brakmoor-server`.
std::filesystem::path DefaultServerDataDir();

class ServerProcess {
 public:
  explicit ServerProcess(ServerSettings settings);
  ~ServerProcess();

  // Opens the log, the data folder's backend and the listeners; false (and why) on failure.
  bool Open(std::string* error);
  // Serves until stopped; `handleSignals` takes SIGINT and SIGTERM as the stop.
  int Run(bool handleSignals = true);
  // Safe from any thread, also before Run.
  void RequestStop();

  boost::asio::ip::tcp::endpoint httpEndpoint() const;
  std::uint16_t roomsPort() const;  // the room service's UDP port (0 before Open)
  std::uint16_t chatPort() const;   // the chat service's UDP port (0 before Open)
  std::uint16_t metricsPort() const;  // the metrics' HTTP port (0 before Open)
  ServerMetrics& metrics() { return metrics_; }
  ServerLog& log() { return log_; }
  BackendService& service() { return *service_; }
  backend::Backend& core() { return *core_; }
  // This node's place in the directory (none before Open).
  cluster::NodeRegistration* registration() { return registration_.get(); }

 private:
  bool OpenDirectory(const std::string& roomsHost, const std::string& chatHost, std::string* error);
  void BeginStop(const std::string& why);
  void AddServiceReadings();
  void WaitIdle(std::chrono::steady_clock::time_point deadline);

  ServerSettings settings_;
  ServerLog log_;
  ServerMetrics metrics_;  // outlives every service that counts into it
  std::unique_ptr<FolderLock> folderLock_;
  std::shared_ptr<backend::Backend> core_;
  std::unique_ptr<IoPool> io_;
  std::unique_ptr<BackendService> service_;  // answers through io_
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::unique_ptr<cluster::NodeDirectory> directory_;
  std::unique_ptr<cluster::NodeRegistration> registration_;
  HttpListener* http_ = nullptr;
  RoomsListener* rooms_ = nullptr;
  ChatListener* chat_ = nullptr;
  MetricsListener* metricsListener_ = nullptr;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::unique_ptr<boost::asio::steady_timer> stopTimer_;
};

}  // namespace brakmoor::server
