/*
 * Keeps labelled counters and a latency histogram that services move as they work, and reads other
 * figures only at the moment the metrics are asked for. The constructor registers the five
 * families with registry_ and files the process's own readings in readings_, a separate
 * collectable. Text() collects from both, joins the lists and serializes them, so each reading's
 * function runs on the thread that called Text(). The family members are references into
 * registry_, so they are valid only as long as the registry lives.
 */
#include "services/net/metrics.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>
#include <prometheus/text_serializer.h>

#include <fstream>
#include <sstream>

namespace brakmoor::server {
namespace {

// Upper bounds of the latency buckets, in seconds: from a cached answer to a slow commit.
const prometheus::Histogram::BucketBoundaries kLatencyBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.02, 0.025,
                                                             0.05,   0.1,   0.25,   0.5,   1,    2.5};

// tv_usec counts microseconds, so 2 s and 500000 µs of user time read as 2.5, to which the system
// time is added in the same way.
double CpuSeconds() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The resident set, from /proc/self/statm (in pages).
double ResidentBytes() {
  std::ifstream in("/proc/self/statm");
  long total = 0, resident = 0;
  // The resident count is the second field, so the total is read only to step past it.
  if (!(in >> total >> resident)) return 0;
  // The file counts pages: 1000 resident pages of 4096 bytes are 4096000 bytes.
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double VirtualBytes() {
  std::ifstream in("/proc/self/statm");
  long total = 0;
  if (!(in >> total)) return 0;
  return static_cast<double>(total) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Each open descriptor is one entry of the directory, named by its number; the names that begin
// with a dot are the directory itself and its parent.
double OpenFiles() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  double n = 0;
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') ++n;
  ::closedir(dir);
  return n - 1;  // the directory being read
}

double MaxFiles() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  // The soft limit, which is the one the kernel enforces, not the hard limit it may be raised to.
  return static_cast<double>(limit.rlim_cur);
}

// The clock is read at the first call only; the static keeps that value, and later calls return it
// unchanged.
double StartTimeSeconds() {
  static const double start = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
  }();
  return start;
}

}  // namespace

// The figures read at each scrape, as one collectable of the registry.
class ServerMetrics::Readings : public prometheus::Collectable {
 public:
  void Add(Reading r) {
    std::lock_guard lock(mutex_);
    readings_.push_back(std::move(r));
  }
  // Makes one family with a single unlabelled metric for each reading. The functions run while the
  // mutex is held, so a reading must not call AddReading, which would wait for the same mutex
  // forever, and a slow one holds up other scrapes.
  std::vector<prometheus::MetricFamily> Collect() const override {
    std::lock_guard lock(mutex_);
    std::vector<prometheus::MetricFamily> out;
    for (const auto& r : readings_) {
      prometheus::MetricFamily family;
      family.name = r.name;
      family.help = r.help;
      prometheus::ClientMetric metric;
      // The serializer prints the member that matches the family's type, so the type and the value
      // have to be set as a pair.
      if (r.counter) {
        family.type = prometheus::MetricType::Counter;
        metric.counter.value = r.read();
      } else {
        family.type = prometheus::MetricType::Gauge;
        metric.gauge.value = r.read();
      }
      family.metric.push_back(std::move(metric));
      out.push_back(std::move(family));
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Reading> readings_;
};

// registry_ is declared before the families and so is built first, which each Register(*registry_)
// below depends on.
ServerMetrics::ServerMetrics()
    : registry_(std::make_shared<prometheus::Registry>()),
      readings_(std::make_shared<Readings>()),
      requests_(prometheus::BuildCounter()
                    .Name("brakmoor_http_requests_total")
                    .Help("Backend HTTP requests answered, by endpoint and status")
                    .Register(*registry_)),
      latency_(prometheus::BuildHistogram()
                   .Name("brakmoor_http_request_duration_seconds")
                   .Help("Time from a backend request's arrival to its answer, by endpoint")
                   .Register(*registry_)),
      refusals_(prometheus::BuildCounter()
                    .Name("brakmoor_refusals_total")
                    .Help("Requests and players refused under a limit or check, by service and kind")
                    .Register(*registry_)),
      disconnects_(prometheus::BuildCounter()
                       .Name("brakmoor_disconnects_total")
                       .Help("Members and peers a service put out, by service and cause")
                       .Register(*registry_)),
      databaseErrors_(prometheus::BuildCounter()
                          .Name("brakmoor_database_errors_total")
                          .Help("Times the database stopped taking writes, by kind of fault")
                          .Register(*registry_)) {
  // Fixes the start time now; left to the first scrape, the figure would be the time of that
  // scrape.
  StartTimeSeconds();
  AddReading({"process_cpu_seconds_total", "User and system CPU time spent, in seconds", true, CpuSeconds});
  AddReading({"process_resident_memory_bytes", "Resident memory size, in bytes", false, ResidentBytes});
  AddReading({"process_virtual_memory_bytes", "Virtual memory size, in bytes", false, VirtualBytes});
  AddReading({"process_open_fds", "Open file descriptors", false, OpenFiles});
  AddReading({"process_max_fds", "The limit of open file descriptors", false, MaxFiles});
  AddReading({"process_start_time_seconds", "Start time of the process, in seconds since the epoch", false,
              StartTimeSeconds});
}

ServerMetrics::~ServerMetrics() = default;

// Add returns the series with exactly these labels, creating it the first time. Answers 200 and
// 404 from one endpoint therefore move two counters but share one histogram, and each new label
// value adds a series that stays.
void ServerMetrics::Request(std::string_view endpoint, unsigned status, double seconds) {
  const std::string name(endpoint);
  requests_.Add({{"endpoint", name}, {"status", std::to_string(status)}}).Increment();
  // The bounds count only when the series is created. An answer in 0.003 s falls in the bucket
  // that ends at 0.005; one slower than 2.5 s is counted only in the open-ended last bucket.
  latency_.Add({{"endpoint", name}}, kLatencyBuckets).Observe(seconds);
}

void ServerMetrics::Refusal(std::string_view service, std::string_view kind) {
  refusals_.Add({{"service", std::string(service)}, {"kind", std::string(kind)}}).Increment();
}

void ServerMetrics::Disconnect(std::string_view service, std::string_view cause) {
  disconnects_.Add({{"service", std::string(service)}, {"cause", std::string(cause)}}).Increment();
}

void ServerMetrics::DatabaseError(std::string_view kind) { databaseErrors_.Add({{"kind", std::string(kind)}}).Increment(); }

// A reading cannot be taken out again, so whatever its function refers to must outlive the last
// call of Text().
void ServerMetrics::AddReading(Reading reading) { readings_->Add(std::move(reading)); }

std::string ServerMetrics::Text() const {
  std::ostringstream out;
  auto families = registry_->Collect();
  for (auto& f : readings_->Collect()) families.push_back(std::move(f));
  prometheus::TextSerializer().Serialize(out, families);
  return out.str();
}

}  // namespace brakmoor::server
