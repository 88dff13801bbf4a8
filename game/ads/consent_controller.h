// The user-consent controller the ad manager asks before initialising ads: gathers consent
// through the consent library and says whether ads may be requested. Depends on sdk/consent.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/script.h"

namespace br {

class GoogleMobileAdsConsentController : public Script {
 public:
  // Called with an error text on failure, with none on success.
  using Completion = std::function<void(std::optional<std::string>)>;

  // Run when the consent form is dismissed without error; nothing assigns it.
  static inline std::function<void()> Showform;

  // True exactly when the stored consent status is obtained or not required.
  bool CanRequestAds() const;
  void GatherConsent(Completion onComplete);
  void ShowPrivacyOptionsForm(Completion onComplete);
};

}  // namespace br
