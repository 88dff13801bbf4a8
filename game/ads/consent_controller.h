// The user-consent controller the ad manager asks before initialising ads: gathers consent
// through the consent library and says whether ads may be requested. Depends on sdk/consent.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/script.h"

namespace br {

// Run when the consent form is dismissed without error; nothing assigns it, so a player who
// answers the form starts ads only at the next run. One per world.
struct ConsentFormAnswered {
  std::function<void()> callback;
};

class ConsentController : public Script {
 public:
  // Called with an error text on failure, with none on success.
  using Completion = std::function<void(std::optional<std::string>)>;

  // True exactly when the stored consent status is obtained or not required.
  bool can_request_ads() const;
  void gather_consent(Completion on_complete);
  void show_privacy_options_form(Completion on_complete);
};

}  // namespace br
