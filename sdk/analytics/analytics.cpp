// Analytics recording: one JSON object per line, appended per event so a crash loses at most
// the event being written; the file owner-only and never reached through a link.
// Depends on engine/store/private_files.h.
#include "sdk/analytics/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/store/private_files.h"
#include "sdk/host/local_clock.h"
#include "sdk/host/main_thread.h"

namespace br::sdk {

using nlohmann::json;

namespace {
// Records events in memory and as lines of a JSON file, provided the last dependency check gave
// Available and collection is on. The check's result comes from the configuration and arrives
// through the main-thread queue. Both forms of log_event end in record(), which either counts the
// event as dropped or stamps it, tries the file and keeps it in memory whatever the file did.
constexpr DependencyStatus kAll[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableOther,
};
}  // namespace

const char* name(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "?";
}

// Matches exactly, case included, against the names of the statuses in kAll; a new status has to
// be added there as well as in name() to be parsed.
std::optional<DependencyStatus> parse_dependency_status(const std::string& text) {
  for (auto s : kAll)
    if (text == name(s)) return s;
  return std::nullopt;
}

AnalyticsService::AnalyticsService(MainThreadQueue& queue, const LocalClock& clock, std::filesystem::path data_dir,
                                   AnalyticsConfig config)
    : queue_(queue), clock_(clock), file_(std::move(data_dir) / "analytics.jsonl"), config_(config) {}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::check_and_fix_dependencies(std::function<void(DependencyStatus)> done) {
  // The callback may run after the service is gone, so it tests the weak life_ token before
  // touching any member through this.
  queue_.post(config_.latency, [this, life = std::weak_ptr<char>(life_), done = std::move(done)] {
    if (life.expired()) return;
    // Set before done runs, so events logged from inside done already see the new status.
    checked_ = config_.status;
    if (done) done(*checked_);
  });
}

void AnalyticsService::log_event(const std::string& name) { record({{"name", name}, {"params", json::object()}}); }

void AnalyticsService::log_event(const std::string& name, const std::string& parameter, const std::string& value) {
  record({{"name", name}, {"params", {{parameter, value}}}});
}

// An empty checked_ compares unequal to Available, so events logged before a check has completed
// are dropped as well.
void AnalyticsService::record(json event) {
  // Without resolved dependencies or with collection off, the service drops events silently.
  if (checked_ != DependencyStatus::Available || !collection_) {
    ++dropped_;
    return;
  }
  event["time"] = to_string(clock_.now());
  event["realTime"] = queue_.now();
  // dump() without an indent stays on one line and escapes line breaks inside strings, so one
  // event is one line. It throws on text that is not valid UTF-8.
  const std::string line = event.dump() + "\n";
  std::string why;
  const int fd = open_private(file_, O_WRONLY | O_APPEND | O_CREAT, why);
  // The line goes out in a single write, and a short count is treated as a failure like an error
  // is.
  const bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (fd >= 0) ::close(fd);
  // Only the first failure is logged; later events still try the file.
  if (!written && !write_failed_) {
    write_failed_ = true;
    Log::error("analytics: cannot append to " + file_.string() + " (" + (fd < 0 ? why : "write failed") +
               "); events are kept in memory only");
  }
  // Moved last, after the line has been made from it.
  events_.push_back(std::move(event));
}

json AnalyticsService::state() const {
  return {{"dependencies", checked_ ? json(name(*checked_)) : json(nullptr)},
          {"collection", collection_},
          {"userProperties", user_properties_},
          {"sessionTimeout", session_timeout_},
          {"dropped", dropped_},
          {"file", file_.string()},
          {"events", events_}};
}

}  // namespace br::sdk
