// The analytics start-up (FireBaseInitializer: dependency check, then set-up) and the
// analytics facade (FirebaseAnalyticsHandler) through which the ad manager sends its paid
// and show records. Records sent before set-up are dropped. Depends on sdk/analytics.
#pragma once
#include <string>

#include "engine/core/script.h"
#include "sdk/analytics/analytics.h"

namespace br {

class FirebaseAnalyticsHandler : public Script {
 public:
  static inline Ref<FirebaseAnalyticsHandler> Instance;
  bool isInitialized = false;

  void on_awake() override;

  void InitializeFirebase_Analytics();
  void LogFirebaseEvent(std::string eventName);
  void LogFirebaseEvent(const std::string& eventName, const std::string& parameterName,
                        const std::string& parameterValue);
};

class FireBaseInitializer : public Script {
 public:
  static inline Ref<FireBaseInitializer> Instance;
  sdk::DependencyStatus _dependencyStatus = sdk::DependencyStatus::UnavailableOther;
  bool _firebaseInitialized = false;

  void on_awake() override;

  void OnFireBase();
  void InitializeFirebase();
};

}  // namespace br
