// The simulated mobile analytics service: the dependency check with its eight statuses,
// collection switch, user properties, session time-out, and events with none or one string
// parameter, recorded as JSON lines to analytics.jsonl in the data directory. Events are
// recorded only once the dependencies are available and collection is on.
// Depends on sdk/host (queue, local clock).
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace br::sdk {

class MainThreadQueue;
class LocalClock;

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* name(DependencyStatus s);  // "Available", "UnavailableDisabled", ...
std::optional<DependencyStatus> parse_dependency_status(const std::string& text);

struct AnalyticsConfig {
  DependencyStatus status = DependencyStatus::Available;  // what the dependency check finds
  double latency = 0.2;                                   // real seconds for the check
};

class AnalyticsService {
 public:
  AnalyticsService(MainThreadQueue& queue, const LocalClock& clock, std::filesystem::path data_dir,
                   AnalyticsConfig config);
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  void check_and_fix_dependencies(std::function<void(DependencyStatus)> done);
  void set_analytics_collection_enabled(bool on) { collection_ = on; }
  void set_user_property(const std::string& name, const std::string& value) { user_properties_[name] = value; }
  void set_session_timeout(double seconds) { session_timeout_ = seconds; }
  void log_event(const std::string& name);
  void log_event(const std::string& name, const std::string& parameter, const std::string& value);

  // Events recorded in this run, oldest first.
  const std::vector<nlohmann::json>& events() const { return events_; }
  int dropped() const { return dropped_; }
  nlohmann::json state() const;
  const std::filesystem::path& file() const { return file_; }
  AnalyticsConfig& config() { return config_; }

 private:
  void record(nlohmann::json event);

  MainThreadQueue& queue_;
  const LocalClock& clock_;
  std::filesystem::path file_;
  AnalyticsConfig config_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  std::optional<DependencyStatus> checked_;
  bool collection_ = false;
  std::map<std::string, std::string> user_properties_;
  double session_timeout_ = 1800;
  std::vector<nlohmann::json> events_;
  int dropped_ = 0;
  bool write_failed_ = false;
};

}  // namespace br::sdk
