// Consent status persistence and the update/form flow. The stored file is written whole
// through an owner-only temporary and a rename, so a crash leaves the old status or the new,
// never half; no link is followed. Depends on engine/store/private_files.h.
#include "sdk/consent/consent.h"

#include <system_error>

#include "engine/core/log.h"
#include "engine/store/private_files.h"
#include "sdk/host/main_thread.h"

namespace br::sdk {

using nlohmann::json;

// Holds the user's consent status in memory and in a small JSON file, and runs the update and form
// steps through the main-thread queue. Construction reads the file, then lets a configured status
// replace it. An update settles Unknown into Required or NotRequired, and an answered form makes
// the status Obtained. form_done_ serves both as the waiting callback and as the sign that a form
// is showing. Queued calls hold a weak copy of life_ and do nothing once the library is destroyed.
const char* name(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown:
      return "unknown";
    case ConsentStatus::NotRequired:
      return "not-required";
    case ConsentStatus::Required:
      return "required";
    case ConsentStatus::Obtained:
      return "obtained";
  }
  return "?";
}

std::optional<ConsentStatus> parse_consent_status(const std::string& text) {
  // Matching against name() keeps the two directions in step; the comparison is exact, so
  // "Obtained" with a capital gives nullopt.
  for (auto s : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required, ConsentStatus::Obtained})
    if (text == name(s)) return s;
  return std::nullopt;
}

ConsentLibrary::ConsentLibrary(MainThreadQueue& queue, std::filesystem::path data_dir, ConsentConfig config,
                               bool window)
    : queue_(queue), file_(std::move(data_dir) / "consent.json"), config_(std::move(config)), window_(window) {
  read_stored();
  // Comes after read_stored() so that a configured status wins over the file and is itself written
  // out.
  if (config_.status) store(*config_.status);
}

ConsentLibrary::~ConsentLibrary() = default;

void ConsentLibrary::read_stored() {
  remove_stale_temporaries(file_);  // left by a write the process did not live to finish
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as present and goes through
  // the checks below. A truly absent file is a first run: the status stays Unknown and nothing is
  // logged.
  if (std::filesystem::symlink_status(file_, ec).type() == std::filesystem::file_type::not_found) return;
  std::string why;
  const auto text = read_private(file_, why);
  const json j = text ? json::parse(*text, nullptr, false) : json();
  // Parsing reports failure by a discarded value instead of throwing, so bad JSON, an unread file
  // and a non-integer status all end as -1. {"status": 3} gives 3, while {"status": "3"} gives -1.
  int v = j.is_object() && j.contains("status") && j["status"].is_number_integer() ? j["status"].get<int>() : -1;
  if (v >= 0 && v <= 3) {
    status_ = static_cast<ConsentStatus>(v);
    return;
  }
  // Only when the file was read but its content is wrong; otherwise the reader's own reason is
  // kept.
  if (text) why = file_.string() + " does not hold {\"status\": 0..3}";
  // Keep the unreadable file for inspection, under a name no later one takes; the user is asked again.
  std::string aside_why;
  const auto aside = keep_aside(file_, "bad", {}, aside_why);
  Log::error("consent: " + why + "; " + (aside ? "moved to " + aside->string() : "could not move it aside (" + aside_why + ")") +
             ", consent will be asked again");
}

void ConsentLibrary::store(ConsentStatus s) {
  // Set before the write, so a failed write still leaves the new status in force for this run.
  status_ = s;
  std::string why;
  json j{{"status", static_cast<int>(s)}, {"name", name(s)}};
  if (consented_) j["consented"] = *consented_;
  if (!make_private_dir(file_.parent_path(), why) || !replace_private(file_, j.dump() + "\n", why))
    Log::error("consent: " + why + "; the status is kept for this run only");
}

void ConsentLibrary::update(const ConsentRequestParameters& params, Done done) {
  last_request_ = params;
  queue_.post(config_.latency, [this, life = std::weak_ptr<char>(life_), done = std::move(done)] {
    if (life.expired()) return;
    if (config_.update_error) {
      if (done) done(FormError{2, "Error making request: the consent information could not be updated."});
      return;
    }
    // Only Unknown is settled here. A returning user's Obtained status survives every update, so
    // no form is required again.
    if (status_ == ConsentStatus::Unknown)
      store(config_.consent_region ? ConsentStatus::Required : ConsentStatus::NotRequired);
    if (done) done(std::nullopt);
  });
}

void ConsentLibrary::load_and_show_consent_form_if_required(Done done) {
  if (status_ != ConsentStatus::Required) {
    // Posted even though there is nothing to wait for, so the callback never runs inside the
    // caller's own call.
    queue_.post(0, [life = std::weak_ptr<char>(life_), done = std::move(done)] {
      if (!life.expired() && done) done(std::nullopt);
    });
    return;
  }
  show_form(Form::Consent, std::move(done));
}

void ConsentLibrary::show_privacy_options_form(Done done) { show_form(Form::PrivacyOptions, std::move(done)); }

void ConsentLibrary::show_form(Form form, Done done) {
  // The lambda is mutable because done is moved out of it into form_done_ below.
  queue_.post(config_.latency, [this, form, life = std::weak_ptr<char>(life_), done = std::move(done)]() mutable {
    if (life.expired()) return;
    if (config_.form == ConsentConfig::FormOutcome::Error) {
      if (done) done(FormError{1, "Form unavailable: the consent form could not be loaded."});
      return;
    }
    // Checked at delivery, not at request: of two requests posted together, the first shows its
    // form and the second gets error 3.
    if (form_done_) {
      if (done) done(FormError{3, "A consent form is already showing."});
      return;
    }
    ++forms_shown_;
    form_ = form;
    // form_showing() tests form_done_ for null, so a caller without a callback gets an empty
    // function in its place; otherwise the form would never count as shown.
    form_done_ = done ? std::move(done) : Done([](std::optional<FormError>) {});
    // Without a window the form answers itself with consent one more latency later: at 0.3 s it
    // shows about 0.3 s after the request and is answered at about 0.6 s.
    if (!window_)
      queue_.post(config_.latency, [this, life] {
        if (!life.expired()) answer_form();
      });
  });
}

bool ConsentLibrary::answer_form(bool consented) {
  if (!form_done_) return false;
  consented_ = consented;
  store(ConsentStatus::Obtained);
  queue_.post(0, [life = std::weak_ptr<char>(life_), done = std::move(form_done_)] {
    if (!life.expired()) done(std::nullopt);
  });
  // A moved-from function has no guaranteed state, so it is cleared explicitly; form_showing() is
  // then false before the callback runs, and a second answer is refused.
  form_done_ = nullptr;
  return true;
}

// Back at Unknown, the next update() chooses the status anew from the configured region. A missing
// file is no error.
void ConsentLibrary::reset() {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
  status_ = ConsentStatus::Unknown;
}

json ConsentLibrary::state() const {
  return {{"status", name(status_)},
          {"file", file_.string()},
          {"formShowing", form_showing()},
          {"formKind", form_ == Form::Consent ? "consent" : "privacy-options"},
          {"consented", consented_ ? json(*consented_) : json(nullptr)},
          {"formsShown", forms_shown_},
          {"updateError", config_.update_error},
          {"form", config_.form == ConsentConfig::FormOutcome::Answer ? "answer" : "error"}};
}

}  // namespace br::sdk
