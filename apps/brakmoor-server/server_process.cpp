/*
 * Builds a whole server from its settings, runs it until a stop is asked for, and takes it down in
 * a fixed order. Open works from the bottom up: log, folder lock, database core, network loops,
 * request service, listeners, and last the node's entry in the directory, which needs the ports of
 * the listeners. Run starts the listeners and blocks in the loops. A signal or RequestStop leads
 * to BeginStop on the first loop, and WaitIdle then polls until the listeners are idle or the
 * grace period ends. The listeners are owned by listeners_, while http_, rooms_, chat_ and
 * metricsListener_ only point into it and are cleared together with it.
 */
#include "server_process.h"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cctype>
#include <csignal>
#include <random>
#include <cstring>
#include <thread>

#include "platform/files.h"
#include "services/backend/server/http_listener.h"
#include "services/chat/chat_listener.h"
#include "services/directory/redis_directory.h"
#include "services/net/metrics_listener.h"
#include "services/rooms/rooms_listener.h"

namespace brakmoor::server {

namespace net = boost::asio;

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/srv/data the result is
// /srv/data/brakmoor-server; with neither variable it is a folder under the current directory.
std::filesystem::path DefaultServerDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "brakmoor-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "brakmoor-server";
  return std::filesystem::current_path() / "brakmoor-server";
}

ServerProcess::ServerProcess(ServerSettings settings) : settings_(std::move(settings)) {}

// Matters most when Open failed or Run was not called; after Run most of these are already empty
// and the resets do nothing. The registration goes first because its load callback reads rooms_
// and chat_, which point into listeners_.
ServerProcess::~ServerProcess() {
  registration_.reset();
  listeners_.clear();
  service_.reset();  // its last answers go to the network loops
  io_.reset();
  core_.reset();
  folderLock_.reset();  // the folder is free once the database is closed
}

bool ServerProcess::Open(std::string* error) {
  if (!log_.Open(settings_.logFile, error)) return false;
  log_.SetMetrics(&metrics_);
  // Until the node has its name (below), a JSON line names it by the host.
  if (settings_.logJson) {
    // The buffer is zeroed and gethostname is told one byte less, so the name ends in a zero even
    // when it is cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    log_.UseJson(host);
  }
  if (settings_.dataDir.empty()) settings_.dataDir = DefaultServerDataDir();
  std::error_code ec;
  // The error code only keeps this call from throwing; whether the folder is usable is decided by
  // the is_directory test, which also accepts a folder that was there before.
  std::filesystem::create_directories(settings_.dataDir, ec);
  if (!std::filesystem::is_directory(settings_.dataDir)) {
    if (error) *error = "cannot use the data folder " + settings_.dataDir.string();
    return false;
  }
  // One server per data folder: a second one would write the same database beside it.
  folderLock_ = FolderLock::Take(settings_.dataDir, error, "brakmoor-server");
  // Checked before the keys and the database are opened below, so a second server gives up without
  // having written to them.
  if (!folderLock_) return false;
  // Parsed this early so that a mistyped address fails before the database is opened. It has to be
  // valid even when the backend service is switched off.
  const auto endpoint = ParseEndpoint(settings_.listen, error);
  if (!endpoint) return false;
  auto options = backend::BackendOptionsForDataDir(settings_.dataDir, error);
  if (!options) return false;
  if (!settings_.clusterKey.empty()) {
    // Every node of a cluster is given the same key, so any of them takes the tickets of the
    // others; it is never made here, where a mistyped name would split the cluster.
    if (!std::filesystem::is_regular_file(settings_.clusterKey)) {
      if (error) *error = "--cluster-key " + settings_.clusterKey.string() + ": no such file";
      return false;
    }
    auto key = signin::LoadOrCreateSigningKey(settings_.clusterKey, error);
    if (!key) return false;
    // Replaces the session key that came with the data folder's options.
    options->sessionKey = std::move(*key);
  }
  options->checkpointOnOwnThread = true;  // no request waits for the log to be copied back
  options->databaseUrl = settings_.database;
  options->warn = [this](const std::string& text) { log_.Line(text); };
  const auto signinSettings = signin::LoadSigninSettings(backend::BackendDirectory(settings_.dataDir), error);
  if (!signinSettings) return false;
  // Built here because it reads the sign-in and purchase keys out of options, which is moved into
  // Backend::Open further down.
  StandInOptions standIns{settings_.standIns,         options->signinKey,
                          settings_.standInPurchases, options->purchaseKey,
                          signinSettings->codeLifetimeMs, signinSettings->tokenLifetimeMs};
  // The operator's tools prove themselves with this key (made at first start, owner only).
  const auto operatorKeyPath = backend::BackendDirectory(settings_.dataDir) / "operator.key";
  const auto operatorKey = signin::LoadOrCreateSigningKey(operatorKeyPath, error);
  if (!operatorKey) return false;
  // The key written as hex, high half of each byte first: 0xa7 gives 0xa7 >> 4 = 10, 'a', then
  // 0xa7 & 15 = 7, '7'. The token is twice as long as the key has bytes.
  std::string operatorToken;
  for (std::uint8_t b : operatorKey->bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    operatorToken += kDigits[b >> 4];
    operatorToken += kDigits[b & 15];
  }
  core_ = backend::Backend::Open(std::move(*options), error);
  if (!core_) {
    // SQLite says only that it cannot open the file; the usual reason is the folder.
    const auto folder = backend::BackendDirectory(settings_.dataDir);
    // The hint is added only for SQLite; with PostgreSQL the data is not in this folder, so its
    // permissions would explain nothing.
    if (error && settings_.database.empty() && ::access(folder.c_str(), W_OK) != 0)
      *error += " (" + folder.string() + " cannot be written: " + std::strerror(errno) + ")";
    return false;
  }
  // A database that stops taking writes is told once per kind of fault (and when it takes
  // them again); /health says so for as long as it lasts.
  core_->writeHealth().SetListener([this](backend::WriteFault fault, const std::string& detail) {
    // None is the report that writing works again; any other value is a fault, which is both
    // counted and logged.
    if (fault == backend::WriteFault::None) {
      log_.Line("the database can be written again");
      return;
    }
    metrics_.DatabaseError(backend::WriteFaultName(fault));
    log_.Line("the database cannot be written (" + std::string(backend::WriteFaultName(fault)) + "): " + detail +
                "; requests that write are answered 503 until it can");
  });
  // Called after the listener is set, so a fault that the probe finds can already be counted and
  // logged. The result is not looked at: a database that cannot be written does not keep the
  // server from starting.
  core_->ProbeWrite();
  // The command line allows only 1 to 64, but settings made in code may hold 0 or less, which
  // becomes one thread. The start line in Run applies the same rule.
  const int threads = std::max(1, settings_.workers);
  io_ = std::make_unique<IoPool>(threads);
  // The last argument is how the service hands work to a network loop. net::post queues it and
  // returns without running it, so the work is done by a thread of that loop and not by the
  // caller.
  service_ = std::make_unique<BackendService>(core_, settings_.limits, std::move(standIns), std::move(operatorToken),
                                              log_, [](NetworkLoop& loop, std::function<void()> work) {
                                                net::post(loop, std::move(work));
                                              });
  service_->SetMetrics(&metrics_);
  HttpOptions httpOptions{*endpoint, settings_.tlsCert, settings_.tlsKey, settings_.limits, {}};
  if (!settings_.trustProxy.empty()) {
    std::string why;
    // A list that cannot be read stops the start; going on without it would turn away every
    // connection that comes through the load balancer with a PROXY header.
    auto ranges = ParseAddressRanges(settings_.trustProxy, &why);
    if (!ranges) {
      if (error) *error = "--trust-proxy " + why;
      return false;
    }
    httpOptions.trustedProxies = std::move(*ranges);
  }
  if (settings_.services.backend) {
    auto http = std::make_unique<HttpListener>(*io_, std::move(httpOptions), *service_, log_);
    if (!http->Open(error)) return false;
    // The plain pointer is taken before the move, which leaves http empty. It is set only after a
    // successful Open, so http_ being non-null means a listener that is bound. Rooms, chat and the
    // metrics follow the same pattern.
    http_ = http.get();
    listeners_.push_back(std::move(http));
  }

  // Kept outside the block because the options are moved into the room server, while OpenDirectory
  // still needs the host. It stays empty when rooms are off.
  std::string roomsHost;
  if (settings_.services.rooms) {
    rooms::RoomServerOptions roomOptions;
    if (!rooms::ParseListenAddress(settings_.roomsListen, &roomOptions.address, &roomOptions.port, error)) return false;
    roomsHost = roomOptions.address;
    // Rooms, chat and the request service share one core, so its last owner must let go before the
    // database can close.
    roomOptions.backend = core_;
    roomOptions.limits = settings_.roomLimits;
    roomOptions.refused = [this](std::string_view kind, std::string_view address) {
      log_.RefusedPlayer("rooms", kind, address);
    };
    // Besides the count of refusals, a member put out is one line, with who and why.
    roomOptions.disconnections = [this](const rooms::Disconnection& d) {
      // The metric is counted by reason alone, and the line adds the player, the address and the
      // detail. An empty address or detail is left out together with its " at " or its brackets.
      metrics_.Disconnect("rooms", rooms::wire::RefusalText(d.why));
      log_.Line("rooms: disconnected " + d.who + (d.address.empty() ? "" : " at " + d.address) + ": " +
                rooms::wire::RefusalText(d.why) + (d.detail.empty() ? "" : " (" + d.detail + ")"));
    };
    auto roomServer = rooms::RoomServer::Open(std::move(roomOptions), error);
    if (!roomServer) return false;
    auto roomsListener = std::make_unique<RoomsListener>(std::move(roomServer));
    rooms_ = roomsListener.get();
    listeners_.push_back(std::move(roomsListener));
  }

  std::string chatHost;
  if (settings_.services.chat) {
    chat::ChatServerOptions chatOptions;
    if (!rooms::ParseListenAddress(settings_.chatListen, &chatOptions.address, &chatOptions.port, error)) return false;
    chatHost = chatOptions.address;
    chatOptions.backend = core_;
    chatOptions.refused = [this](std::string_view kind, std::string_view address) {
      log_.RefusedPlayer("chat", kind, address);
    };
    const ChatSettings& c = settings_.chat;
    chatOptions.maxPeers = c.maxPeers;
    chatOptions.chat.messageBurst = c.messageBurst;
    chatOptions.chat.messagesPerSecond = c.messagesPerSecond;
    // Hours to milliseconds: 2 hours are 2 * 3600 * 1000 = 7200000.
    chatOptions.chat.offlineMessageLifetimeMs = static_cast<std::int64_t>(c.offlineLifetimeHours * 3600 * 1000);
    chatOptions.chat.maxWaitingPerRecipient = c.offlineMessages;
    auto chatServer = chat::ChatServer::Open(std::move(chatOptions), error);
    if (!chatServer) return false;
    auto chatListener = std::make_unique<ChatListener>(std::move(chatServer));
    chat_ = chatListener.get();
    listeners_.push_back(std::move(chatListener));
  }
  // The metrics, on their own port: never the public one.
  const auto metricsAt = ParseEndpoint(settings_.metricsListen, error);
  // The metrics listener is opened whichever services are on, so a bad metrics address or a port
  // in use stops the start of any node.
  if (!metricsAt) return false;
  auto metricsListener = std::make_unique<MetricsListener>(io_->first(), *metricsAt, metrics_);
  if (!metricsListener->Open(error)) return false;
  metricsListener_ = metricsListener.get();
  listeners_.push_back(std::move(metricsListener));
  AddServiceReadings();
  // Must follow the opening of rooms and chat, because the directory entry carries the ports they
  // report.
  if (!OpenDirectory(roomsHost, chatHost, error)) return false;
  if (settings_.services.backend) {
    // The registration exists only since OpenDirectory, so the locator is set after it. Rooms and
    // chat may be placed on different nodes; when either has no place the answer is none, not half
    // an address.
    service_->SetServiceLocator([reg = registration_.get()]() -> std::optional<backend::api::ServiceAddresses> {
      const auto rooms = reg->Place(cluster::NodeService::Rooms);
      const auto chat = reg->Place(cluster::NodeService::Chat);
      if (!rooms || !chat) return std::nullopt;
      return backend::api::ServiceAddresses{{rooms->host, rooms->port}, {chat->host, chat->port}};
    });
  }
  // Start publishes once before it returns: a backend asked at once already knows this node.
  registration_->Start();
  return true;
}

namespace {

// The host name, as a node id may spell it, and a random suffix: two nodes on one machine
// (or one started again) never share an id.
std::string MakeNodeId() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // At most 40 characters of the host name are kept, so with the dash and eight digits the id has
  // at most 49, within the 64 a node id may have. Other characters become '-': play_1 turns into
  // play-1. The cast matters because isalnum is undefined for negative values.
  std::string id;
  for (const char* c = host; *c && id.size() < 40; ++c)
    id += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.') ? *c : '-';
  if (id.empty()) id = "node";
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdef";
  id += '-';
  // Each digit takes the low four bits of one random number, 32 random bits in all.
  for (int i = 0; i < 8; ++i) id += kDigits[random() & 15];
  return id;
}

}  // namespace

// Chooses the directory and prepares this node's entry in it; Open publishes it afterwards with
// Start. Without a directory URL the node registers in one held in memory, so a single server
// takes the same path as a cluster.
bool ServerProcess::OpenDirectory(const std::string& roomsHost, const std::string& chatHost, std::string* error) {
  const bool serves = settings_.services.rooms || settings_.services.chat;
  if (settings_.directory.empty()) {
    directory_ = cluster::MakeMemoryDirectory();
  } else {
    auto location = cluster::ParseRedisUrl(settings_.directory, error);
    if (!location) {
      if (error) *error = "--directory " + *error;
      return false;
    }
    // Other nodes hand this node's address to players: "every interface" names no host.
    if (serves && settings_.publicAddress.empty() &&
        ((settings_.services.rooms && roomsHost == "0.0.0.0") || (settings_.services.chat && chatHost == "0.0.0.0"))) {
      // Only a shared directory needs this. With the one in memory the host may stay empty, since
      // the client then uses the host it reached the backend on.
      if (error) *error = "--directory with rooms or chat on every interface (0.0.0.0) needs --public-address HOST";
      return false;
    }
    directory_ = cluster::MakeRedisDirectory({*location, 500});
  }
  std::string nodeId = settings_.nodeId.empty() ? MakeNodeId() : settings_.nodeId;
  // Checks a generated id as well as a configured one, before the id is used in the log or the
  // directory.
  if (!cluster::ValidNodeId(nodeId)) {
    if (error) *error = "--node-id takes letters, digits, '-', '_' and '.' (at most 64)";
    return false;
  }
  if (settings_.logJson) log_.UseJson(nodeId);  // JSON lines name the node as the directory does
  // A service on every interface is on the host the client reached the backend on.
  auto publicHost = [this](const std::string& address) {
    if (!settings_.publicAddress.empty()) return settings_.publicAddress;
    return address == "0.0.0.0" ? std::string() : address;
  };
  cluster::NodeEntry self;
  self.id = nodeId;
  // The port is asked of the open server and not taken from the settings. A service that is off
  // leaves its part of the entry untouched.
  if (settings_.services.rooms) self.rooms = {publicHost(roomsHost), roomsPort()};
  if (settings_.services.chat) self.chat = {publicHost(chatHost), chatPort()};
  cluster::RegistrationOptions options;
  options.refreshMs = settings_.directoryRefreshMs;
  options.lifetimeMs = settings_.directoryLifetimeMs;
  options.log = [this](const std::string& text) { log_.Line(text); };
  // Reads the figures anew at each call. The null checks cover services that are off and the time
  // after Run has cleared the pointers.
  options.load = [this] {
    cluster::NodeLoad load;
    if (rooms_) {
      const auto rooms = rooms_->server().load();
      load.rooms = rooms.rooms;
      load.members = rooms.members;
    }
    if (chat_) load.chatUsers = static_cast<std::int64_t>(chat_->server().core().sessionCount());
    return load;
  };
  // Takes the directory by reference, so directory_ must outlive it; the order of the members in
  // the class sees to that.
  registration_ = std::make_unique<cluster::NodeRegistration>(*directory_, std::move(self), std::move(options));
  if (!settings_.directory.empty())
    log_.Line("directory: " + settings_.directory + " as node " + nodeId);
  return true;
}

// The figures read at each scrape, from the services that keep them.
void ServerProcess::AddServiceReadings() {
  // Makes a reading for one counter: field is a pointer to a member of the commit statistics, and
  // .* picks it from a fresh copy at each scrape. Without a service the figure is 0, as it is in
  // the readings below.
  auto commits = [this](auto field) {
    return [this, field] { return service_ ? static_cast<double>(service_->commitStats().*field) : 0.0; };
  };
  metrics_.AddReading({"brakmoor_server_function_calls_total", "Server function calls committed", true,
                       commits(&CommitQueue::Stats::calls)});
  metrics_.AddReading({"brakmoor_commit_batches_total", "Database transactions that committed server function calls",
                       true, commits(&CommitQueue::Stats::batches)});
  metrics_.AddReading({"brakmoor_commit_queue_depth", "Requests waiting for the database", false,
                       [this] { return service_ ? static_cast<double>(service_->queueDepth()) : 0.0; }});
  metrics_.AddReading({"brakmoor_commit_queue_capacity", "Requests that may wait for the database", false,
                       [this] { return service_ ? static_cast<double>(service_->queueCapacity()) : 0.0; }});
  metrics_.AddReading({"brakmoor_chat_users", "Players signed in to chat", false,
                       [this] { return chat_ ? static_cast<double>(chat_->server().core().sessionCount()) : 0.0; }});
  metrics_.AddReading({"brakmoor_chat_packets_total", "Packets the chat service received", true,
                       [this] { return chat_ ? static_cast<double>(chat_->server().stats().packetsIn) : 0.0; }});
  metrics_.AddReading({"brakmoor_chat_bad_packets_total", "Chat packets that could not be read", true,
                       [this] { return chat_ ? static_cast<double>(chat_->server().stats().badPackets) : 0.0; }});
}

// This and the two ports below are 0 again once Run has returned, because Run clears the pointers.
std::uint16_t ServerProcess::metricsPort() const { return metricsListener_ ? metricsListener_->local().port() : 0; }

std::uint16_t ServerProcess::chatPort() const { return chat_ ? chat_->server().port() : 0; }

std::uint16_t ServerProcess::roomsPort() const { return rooms_ ? rooms_->server().port() : 0; }

net::ip::tcp::endpoint ServerProcess::httpEndpoint() const { return http_ ? http_->local() : net::ip::tcp::endpoint(); }

// The flag covers a request made before Open has created the loops: Run sees it and posts the stop
// itself. If both posts happen, the second BeginStop returns at once.
void ServerProcess::RequestStop() {
  stopRequested_ = true;
  if (io_) net::post(io_->first(), [this] { BeginStop("a stop was asked for"); });
}

void ServerProcess::BeginStop(const std::string& why) {
  // exchange returns the old value, so only the first caller gets false and goes on; a signal
  // after RequestStop changes nothing.
  if (stopping_.exchange(true)) return;
  log_.Line("stopping (" + why + "): no new connections; finishing the requests in flight");
  // No backend sends players here any more.
  if (registration_) registration_->Stop();
  // Every listener is told to stop before the waiting starts, so none takes on new work while
  // another one finishes. The deadline is counted from here: a grace of 2 seconds gives 2000 ms.
  for (auto& l : listeners_) l->BeginStop();
  WaitIdle(std::chrono::steady_clock::now() + std::chrono::milliseconds(
                                                  static_cast<std::int64_t>(settings_.shutdownGraceSeconds * 1000)));
}

// Looks at the listeners, and if one is busy and time is left, sets a timer and looks again 10 ms
// later. Waiting on a timer keeps the loop free to finish the very requests it waits for. With a
// grace period of 0 the first look is the last.
void ServerProcess::WaitIdle(std::chrono::steady_clock::time_point deadline) {
  bool idle = true;
  for (auto& l : listeners_) idle = idle && l->Idle();
  if (idle || std::chrono::steady_clock::now() >= deadline) {
    if (!idle) log_.Line("the grace period is over; closing the connections still busy");
    // Makes io_->Run() return in Run, which does the rest of the shutdown.
    io_->Stop();
    return;
  }
  stopTimer_->expires_after(std::chrono::milliseconds(10));
  stopTimer_->async_wait([this, deadline](boost::system::error_code ec) {
    // A cancelled timer reports an error, and the polling ends there.
    if (!ec) WaitIdle(deadline);
  });
}

int ServerProcess::Run(bool handleSignals) {
  {
    // The signal set and the timers belong to a loop of io_, so this block ends them before io_ is
    // destroyed below.
    net::signal_set signals(io_->first());
    if (handleSignals) {
      signals.add(SIGINT);
      signals.add(SIGTERM);
      // The handler runs on the loop and not inside the signal itself, so it may log and take
      // locks. It is armed once: a second Ctrl+C during the grace period is caught by the set but
      // does not shorten the wait.
      signals.async_wait([this](boost::system::error_code ec, int signal) {
        if (!ec) BeginStop(signal == SIGINT ? "SIGINT" : "SIGTERM");
      });
    }
    // The counts of refused requests, once a minute.
    net::steady_timer summary(io_->first());
    // Arms the timer, and the handler arms it again by calling every, until a cancelled wait ends
    // the chain. The handler holds references to every and summary, so both must live as long as
    // the loops run.
    std::function<void()> every = [&] {
      summary.expires_after(std::chrono::minutes(1));
      summary.async_wait([&](boost::system::error_code ec) {
        if (ec) return;
        log_.Summarise();
        every();
      });
    };
    every();
    // Made before the listeners start and the loops run, because WaitIdle uses it without a check.
    stopTimer_ = std::make_unique<net::steady_timer>(io_->first());
    for (auto& l : listeners_) l->Start();
    std::string what;
    for (auto& l : listeners_) what += (what.empty() ? "" : ", ") + l->Describe();
    const std::string database =
        settings_.database.empty() ? std::string() : "; database " + backend::RedactedUrl(settings_.database);
    log_.Line("started: " + what + "; data in " + settings_.dataDir.string() + database + "; " +
              std::to_string(std::max(1, settings_.workers)) + " network threads; process " +
              std::to_string(::getpid()));
    // Catches a stop asked for before io_ existed. It is posted, not called, so BeginStop runs on
    // the first loop as it does for a signal.
    if (stopRequested_) net::post(io_->first(), [this] { BeginStop("a stop was asked for"); });

    io_->Run();
    stopTimer_.reset();
  }
  // BeginStop has already done this on the usual way out; here it also covers loops that ended
  // without it.
  if (registration_) registration_->Stop();
  // Stopped before the figures are read, so the last line counts the work finished during the
  // stop.
  if (service_) service_->Stop();
  log_.Summarise();
  // Copied now because the service is gone by the time the last line is written.
  const auto commits = service_ ? service_->commitStats() : CommitQueue::Stats{};
  const std::uint64_t served = service_ ? service_->served() : 0;
  // The listeners go before the service and the loops they were built on. The plain pointers are
  // cleared with them, so the port functions and the metric readings give 0 and do not follow a
  // dangling pointer.
  listeners_.clear();
  http_ = nullptr;
  rooms_ = nullptr;
  chat_ = nullptr;
  metricsListener_ = nullptr;
  service_.reset();
  io_.reset();
  // The listeners and the service shared the core and are gone by now, so the line below can say
  // that the database is closed. The folder lock is kept until the destructor.
  core_.reset();
  log_.Line("stopped: " + std::to_string(served) + " requests served, " + std::to_string(commits.calls) +
            " server function calls in " + std::to_string(commits.batches) + " commits; the database is closed");
  return 0;
}

}  // namespace brakmoor::server
