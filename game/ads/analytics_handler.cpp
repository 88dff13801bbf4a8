// Analytics set-up and event forwarding. The second handler or initializer of a world stays
// inert, so records always reach the one that the boot scene set up.
#include "game/ads/analytics_handler.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "game/ads/ad_fields.h"
#include "game/ads/ad_support.h"

namespace br {

namespace {
// Brings analytics up in two stages and forwards events to the service. The initializer's on_awake
// starts a dependency check, whose callback stores the status and, if it is Available, runs the
// initializer's set-up, which in turn runs the handler's. That last step sets the handler's
// initialized flag; until then neither form of log_event sends anything. The two scripts find each
// other through references in the world's state, so the handler's on_awake has to come before the
// set-up.
constexpr char kStatusExpected[] = "expected a dependency status name such as \"Available\"";
}  // namespace

// Gives the status a text form as a registered field. The specialisation has to stand before the
// registrations below, which use the status as a field type.
template <>
struct FieldTraits<sdk::DependencyStatus>
    : TextTraits<sdk::DependencyStatus, static_cast<const char* (*)(sdk::DependencyStatus)>(sdk::name),
                 sdk::parse_dependency_status, kStatusExpected> {};

namespace {
const Registration<AnalyticsHandler> handler_reg("FirebaseAnalyticsHandler", [](TypeBuilder<AnalyticsHandler>& t) {
  using H = AnalyticsHandler;
  // The cast picks the one-argument log_event, because the name alone is ambiguous between the two
  // overloads.
  t.instance_field("Instance")
      .field("isInitialized", &H::initialized)
      .op("InitializeFirebase_Analytics", &H::initialize_analytics)
      .op("LogFirebaseEvent", static_cast<void (H::*)(std::string)>(&H::log_event));
});
const Registration<AnalyticsInitializer> initializer_reg("FireBaseInitializer",
                                                         [](TypeBuilder<AnalyticsInitializer>& t) {
                                                           using I = AnalyticsInitializer;
                                                           t.instance_field("Instance")
                                                               .field("_dependencyStatus", &I::dependency_status)
                                                               .field("_firebaseInitialized", &I::analytics_initialized)
                                                               .op("OnFireBase", &I::check_dependencies)
                                                               .op("InitializeFirebase", &I::initialize_analytics);
                                                         });
}  // namespace

// ---- handler ---------------------------------------------------------------------------------

void AnalyticsHandler::on_awake() {
  auto& self = world()->state<Ref<AnalyticsHandler>>();
  if (self && self.get() != this) {
    // The engine cannot take a component off its object; a switched-off duplicate does nothing.
    set_enabled(false);
    return;
  }
  self = this;
}

void AnalyticsHandler::initialize_analytics() {
  auto& analytics = ads::service<sdk::AnalyticsService>(*this, "analytics");
  Log::info("Enabling data collection.");
  analytics.set_analytics_collection_enabled(true);
  Log::info("Set user properties.");
  analytics.set_user_property("sign_up_method", "Google");
  analytics.set_session_timeout(30 * 60);
  // Set last, so events stay held back if a call above throws.
  initialized = true;
}

void AnalyticsHandler::log_event(std::string event_name) {
  const AnalyticsInitializer* init = AnalyticsInitializer::instance(world());
  // This flag only goes into the log line and is empty when the world has no initializer. Whether
  // the event is sent depends on the handler's own initialized flag.
  std::string flag = init ? (init->analytics_initialized ? "True" : "False") : "";
  Log::info(flag + " " + event_name);
  if (initialized) ads::service<sdk::AnalyticsService>(*this, "analytics").log_event(event_name);
}

void AnalyticsHandler::log_event(const std::string& event_name, const std::string& parameter_name,
                                 const std::string& parameter_value) {
  // Before set-up this form drops the record without a log line, while the one-argument form still
  // logs the name.
  if (!initialized) return;
  ads::service<sdk::AnalyticsService>(*this, "analytics").log_event(event_name, parameter_name, parameter_value);
}

// ---- initializer -----------------------------------------------------------------------------

void AnalyticsInitializer::on_awake() {
  auto& self = world()->state<Ref<AnalyticsInitializer>>();
  // A second initializer leaves the stored one in place and starts no check in its on_awake.
  if (self && self.get() != this) return;
  self = this;
  // Only an object without a parent is asked to be kept; a child is left as it is.
  if (!object().parent()) world()->keep_across_loads(object());
  check_dependencies();
}

void AnalyticsInitializer::check_dependencies() {
  ads::service<sdk::AnalyticsService>(*this, "analytics")
      .check_and_fix_dependencies(ads::bound(this, "OnFireBase", [this](sdk::DependencyStatus status) {
        // The status is stored for failures too, so the field shows why set-up did not run.
        dependency_status = status;
        if (status == sdk::DependencyStatus::Available) {
          initialize_analytics();
        } else {
          Log::error(std::string("Could not resolve all Firebase dependencies: ") + sdk::name(status));
        }
      }));
}

void AnalyticsInitializer::initialize_analytics() {
  analytics_initialized = true;
  // Needs a handler already stored in the world's state.
  world()->state<Ref<AnalyticsHandler>>()->initialize_analytics();
}

}  // namespace br
