// Analytics set-up and event forwarding. The second handler or initializer of a process stays
// inert, so records always reach the one that the boot scene set up.
#include "game/ads/firebase_analytics.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "game/ads/ad_support.h"

namespace br {

// Starts analytics and forwards events through two scripts that find each other by their static
// Instance references. FireBaseInitializer checks the dependencies on awake, and an Available
// status leads through InitializeFirebase to the handler's own set-up, which sets isInitialized
// and so opens both forms of LogFirebaseEvent. The handler must have set its Instance before that
// call arrives. The field traits let the dependency status be read and written as its text name.
template <>
struct FieldTraits<sdk::DependencyStatus> {
  static constexpr FieldKind kind = FieldKind::String;
  static json to_json(const sdk::DependencyStatus& v) { return sdk::name(v); }
  static void from_json(sdk::DependencyStatus& v, const json& j, const ValueContext&) {
    // A value that is not a string and a name that is not known both give an empty optional, so
    // one test covers both. The throw comes before the assignment, and v keeps its old value.
    auto s = j.is_string() ? sdk::parse_dependency_status(j.get<std::string>()) : std::nullopt;
    if (!s) throw FieldError("expected a dependency status name such as \"Available\"");
    v = *s;
  }
  static void copy(sdk::DependencyStatus& d, const sdk::DependencyStatus& s, const ValueContext&) { d = s; }
};

namespace {
const Registration<FirebaseAnalyticsHandler> handler_reg(
    "FirebaseAnalyticsHandler", [](TypeBuilder<FirebaseAnalyticsHandler>& t) {
      // Instance is registered as a static field, shared by all handlers, unlike isInitialized,
      // which each handler has for itself. The cast further down selects the one-argument overload
      // of LogFirebaseEvent.
      t.static_field("Instance", &FirebaseAnalyticsHandler::Instance)
          .field("isInitialized", &FirebaseAnalyticsHandler::isInitialized)
          .op("InitializeFirebase_Analytics", &FirebaseAnalyticsHandler::InitializeFirebase_Analytics)
          .op("LogFirebaseEvent", static_cast<void (FirebaseAnalyticsHandler::*)(std::string)>(
                                      &FirebaseAnalyticsHandler::LogFirebaseEvent));
    });
const Registration<FireBaseInitializer> initializer_reg("FireBaseInitializer", [](TypeBuilder<FireBaseInitializer>& t) {
  t.static_field("Instance", &FireBaseInitializer::Instance)
      .field("_dependencyStatus", &FireBaseInitializer::_dependencyStatus)
      .field("_firebaseInitialized", &FireBaseInitializer::_firebaseInitialized)
      .op("OnFireBase", &FireBaseInitializer::OnFireBase)
      .op("InitializeFirebase", &FireBaseInitializer::InitializeFirebase);
});
}  // namespace

// ---- handler ---------------------------------------------------------------------------------

void FirebaseAnalyticsHandler::on_awake() {
  // The first handler to awake keeps the slot; the same handler may pass here again without being
  // switched off.
  if (Instance && Instance.get() != this) {
    // The engine cannot take a component off its object; a switched-off duplicate does nothing.
    set_enabled(false);
    return;
  }
  Instance = this;
}

void FirebaseAnalyticsHandler::InitializeFirebase_Analytics() {
  auto& analytics = ads::service<sdk::AnalyticsService>(*this, "analytics");
  Log::info("Enabling data collection.");
  analytics.set_analytics_collection_enabled(true);
  Log::info("Set user properties.");
  analytics.set_user_property("sign_up_method", "Google");
  analytics.set_session_timeout(30 * 60);
  // Comes after the service calls, so a throw in one of them leaves events held back.
  isInitialized = true;
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(std::string eventName) {
  // Used for the log line alone: an event "start" is logged as "True start" or "False start", and
  // with an empty flag before the space if there is no initializer. Sending depends on
  // isInitialized.
  std::string flag =
      FireBaseInitializer::Instance ? (FireBaseInitializer::Instance->_firebaseInitialized ? "True" : "False") : "";
  Log::info(flag + " " + eventName);
  if (isInitialized) ads::service<sdk::AnalyticsService>(*this, "analytics").log_event(eventName);
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName, const std::string& parameterName,
                                                const std::string& parameterValue) {
  // Drops the record silently before set-up, whereas the one-argument form logs the name first.
  if (!isInitialized) return;
  ads::service<sdk::AnalyticsService>(*this, "analytics").log_event(eventName, parameterName, parameterValue);
}

// ---- initializer -----------------------------------------------------------------------------

void FireBaseInitializer::on_awake() {
  // A duplicate returns before the keep-alive and the check, so its on_awake does not start a
  // second one.
  if (Instance && Instance.get() != this) return;
  Instance = this;
  if (!object().parent()) world()->keep_across_loads(object());
  OnFireBase();
}

void FireBaseInitializer::OnFireBase() {
  // The result arrives in a callback, so events logged before it are not sent. Any status other
  // than Available is logged as an error and leaves the handler without set-up.
  ads::service<sdk::AnalyticsService>(*this, "analytics")
      .check_and_fix_dependencies(ads::bound(this, "OnFireBase", [this](sdk::DependencyStatus status) {
        _dependencyStatus = status;
        if (status == sdk::DependencyStatus::Available) {
          InitializeFirebase();
        } else {
          Log::error(std::string("Could not resolve all Firebase dependencies: ") + sdk::name(status));
        }
      }));
}

void FireBaseInitializer::InitializeFirebase() {
  // Set before the handler's set-up runs; this flag feeds the log prefix, while the handler's
  // isInitialized decides about sending.
  _firebaseInitialized = true;
  FirebaseAnalyticsHandler::Instance->InitializeFirebase_Analytics();
}

}  // namespace br
