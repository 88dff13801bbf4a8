// Consent gathering: update the consent information, then show the form when one is required.
// Depends on sdk/consent through the world's services.
#include "game/ads/consent_controller.h"

#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "game/ads/ad_support.h"
#include "sdk/consent/consent.h"

namespace br {

namespace {
// Settles consent in up to two asynchronous steps. gather_consent first updates the consent
// information and, if ads may then be requested, reports success; otherwise it has the library
// show its form if one is required. An error in either step reaches on_complete as text, while a
// form step that ends without error runs the ConsentFormAnswered callback from the world's state
// instead.
const Registration<ConsentController> reg("GoogleMobileAdsConsentController", [](TypeBuilder<ConsentController>&) {});
}  // namespace

bool ConsentController::can_request_ads() const {
  // Read from the library at each call, so the test inside gather_consent sees the status that the
  // update left.
  auto s = ads::service<sdk::ConsentLibrary>(*this, "consent library").consent_status();
  return s == sdk::ConsentStatus::Obtained || s == sdk::ConsentStatus::NotRequired;
}

void ConsentController::gather_consent(Completion on_complete) {
  Log::info("Gathering consent.");
  sdk::ConsentRequestParameters request;
  request.tag_for_under_age_of_consent = false;
  request.debug_geography = sdk::DebugGeography::Disabled;
  // Without a callback the library is not called at all, and the handlers below can call
  // on_complete untested.
  if (!on_complete) return;
  auto& library = ads::service<sdk::ConsentLibrary>(*this, "consent library");
  // on_complete is captured by value because the answer may come after this method has returned.
  library.update(request, ads::bound(this, "GatherConsent", [this, on_complete](std::optional<sdk::FormError> error) {
                   if (error) {
                     on_complete(error->message);
                     return;
                   }
                   Log::info("Consent information updated.");
                   if (can_request_ads()) {
                     on_complete(std::nullopt);
                     return;
                   }
                   auto& lib = ads::service<sdk::ConsentLibrary>(*this, "consent library");
                   lib.load_and_show_consent_form_if_required(
                       ads::bound(this, "GatherConsent", [this, on_complete](std::optional<sdk::FormError> form_error) {
                         if (form_error) {
                           on_complete(form_error->message);
                           return;
                         }
                         if (auto& answered = world()->state<ConsentFormAnswered>().callback) answered();
                       }));
                 }));
}

void ConsentController::show_privacy_options_form(Completion on_complete) {
  Log::info("Showing privacy options form.");
  if (!on_complete) return;
  ads::service<sdk::ConsentLibrary>(*this, "consent library")
      .show_privacy_options_form(
          ads::bound(this, "ShowPrivacyOptionsForm", [on_complete](std::optional<sdk::FormError> error) {
            // Only a failure is reported; a form that closes without error calls nothing.
            if (error) on_complete(error->message);
          }));
}

}  // namespace br
