// The analytics start-up (AnalyticsInitializer: dependency check, then set-up) and the
// analytics facade (AnalyticsHandler) through which the ad manager sends its paid and show
// records. Records sent before set-up are dropped. Each world has one of each, kept in the
// world's state. Depends on sdk/analytics.
#pragma once
#include <string>

#include "engine/core/script.h"
#include "engine/core/world.h"
#include "sdk/analytics/analytics.h"

namespace br {

class AnalyticsHandler : public Script {
 public:
  bool initialized = false;

  // The world's handler, or null.
  static AnalyticsHandler* instance(World* w) { return w ? w->state<Ref<AnalyticsHandler>>().get() : nullptr; }

  void on_awake() override;

  void initialize_analytics();
  void log_event(std::string event_name);
  void log_event(const std::string& event_name, const std::string& parameter_name, const std::string& parameter_value);
};

class AnalyticsInitializer : public Script {
 public:
  sdk::DependencyStatus dependency_status = sdk::DependencyStatus::UnavailableOther;
  bool analytics_initialized = false;

  // The world's initializer, or null.
  static AnalyticsInitializer* instance(World* w) { return w ? w->state<Ref<AnalyticsInitializer>>().get() : nullptr; }

  void on_awake() override;

  void check_dependencies();
  void initialize_analytics();
};

}  // namespace br
