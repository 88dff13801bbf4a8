// The simulated user-consent library: a consent status kept between runs in the data
// directory (consent.json), an information update with request parameters, and the consent
// form, shown when the status requires it. Headless the form is answered by itself after a
// moment; in a window it waits for the player's answer (answer_form, from the dialog in
// consent_dialog.h). Depends on sdk/host.
#pragma once
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace br::sdk {

class MainThreadQueue;

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* name(ConsentStatus s);  // "unknown", "not-required", "required", "obtained"
std::optional<ConsentStatus> parse_consent_status(const std::string& text);

enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentRequestParameters {
  bool tag_for_under_age_of_consent = false;
  DebugGeography debug_geography = DebugGeography::Disabled;
  std::vector<std::string> test_device_hashed_ids;
};

struct FormError {
  int code = 0;
  std::string message;
};

struct ConsentConfig {
  // Set: the status stored before this run (as a previous run would have left it).
  std::optional<ConsentStatus> status;
  bool consent_region = true;                // the device is where consent is required (EEA, UK)
  enum class FormOutcome { Answer, Error };  // the player answers, or the form fails to load
  FormOutcome form = FormOutcome::Answer;
  bool update_error = false;  // the information update fails
  double latency = 0.3;       // real seconds for an update, a form load, a headless answer
};

class ConsentLibrary {
 public:
  using Done = std::function<void(std::optional<FormError>)>;

  ConsentLibrary(MainThreadQueue& queue, std::filesystem::path data_dir, ConsentConfig config, bool window);
  ~ConsentLibrary();
  ConsentLibrary(const ConsentLibrary&) = delete;
  ConsentLibrary& operator=(const ConsentLibrary&) = delete;

  ConsentStatus consent_status() const { return status_; }
  void update(const ConsentRequestParameters& params, Done done);
  // Calls back at once (next frame boundary) when no form is required.
  void load_and_show_consent_form_if_required(Done done);
  void show_privacy_options_form(Done done);

  enum class Form { Consent, PrivacyOptions };
  bool form_showing() const { return form_done_ != nullptr; }
  Form form() const { return form_; }
  // The player answered the shown form (window dialog; headless, by itself with consent):
  // either answer is a choice made, so the status becomes obtained, and the choice is kept.
  // False when no form is shown.
  bool answer_form(bool consented = true);
  // The last answer given; none before any.
  std::optional<bool> consented() const { return consented_; }
  // Forgets the stored status, as a user resetting the app's consent would.
  void reset();

  ConsentConfig& config() { return config_; }
  std::optional<ConsentRequestParameters> last_request() const { return last_request_; }
  int forms_shown() const { return forms_shown_; }
  nlohmann::json state() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void show_form(Form form, Done done);
  void store(ConsentStatus s);
  void read_stored();

  MainThreadQueue& queue_;
  std::filesystem::path file_;
  ConsentConfig config_;
  bool window_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  ConsentStatus status_ = ConsentStatus::Unknown;
  std::optional<ConsentRequestParameters> last_request_;
  Done form_done_;
  Form form_ = Form::Consent;
  std::optional<bool> consented_;
  int forms_shown_ = 0;
};

}  // namespace br::sdk
