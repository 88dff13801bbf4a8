// Consent gathering: update the consent information, then show the form when one is required.
#include "game/ads/consent_controller.h"

#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "game/ads/ad_support.h"
#include "sdk/consent/consent.h"

namespace br {

namespace {
const Registration<GoogleMobileAdsConsentController> reg("GoogleMobileAdsConsentController",
                                                         [](TypeBuilder<GoogleMobileAdsConsentController>&) {});
}  // namespace

bool GoogleMobileAdsConsentController::CanRequestAds() const {
  auto s = ads::service<sdk::ConsentLibrary>(*this, "consent library").consent_status();
  return s == sdk::ConsentStatus::Obtained || s == sdk::ConsentStatus::NotRequired;
}

void GoogleMobileAdsConsentController::GatherConsent(Completion onComplete) {
  Log::info("Gathering consent.");
  sdk::ConsentRequestParameters request;
  request.tag_for_under_age_of_consent = false;
  request.debug_geography = sdk::DebugGeography::Disabled;
  if (!onComplete) return;
  auto& library = ads::service<sdk::ConsentLibrary>(*this, "consent library");
  library.update(request, ads::bound(this, "GatherConsent", [this, onComplete](std::optional<sdk::FormError> error) {
                   if (error) {
                     onComplete(error->message);
                     return;
                   }
                   Log::info("Consent information updated.");
                   if (CanRequestAds()) {
                     onComplete(std::nullopt);
                     return;
                   }
                   auto& lib = ads::service<sdk::ConsentLibrary>(*this, "consent library");
                   lib.load_and_show_consent_form_if_required(
                       ads::bound(this, "GatherConsent", [onComplete](std::optional<sdk::FormError> form_error) {
                         if (form_error) {
                           onComplete(form_error->message);
                           return;
                         }
                         // The player answered: ads start at the next run, unless someone assigned Showform.
                         if (Showform) Showform();
                       }));
                 }));
}

void GoogleMobileAdsConsentController::ShowPrivacyOptionsForm(Completion onComplete) {
  Log::info("Showing privacy options form.");
  if (!onComplete) return;
  ads::service<sdk::ConsentLibrary>(*this, "consent library")
      .show_privacy_options_form(
          ads::bound(this, "ShowPrivacyOptionsForm", [onComplete](std::optional<sdk::FormError> error) {
            if (error) onComplete(error->message);
          }));
}

}  // namespace br
