// What tells one full-screen ad format from another for the ad manager's one implementation
// of load, show, reload and destroy: its network calls, its tables and its log texts. The
// three formats are rows in full_screen_formats.cpp. Depends on ad_manager.h and sdk/ads.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/ad_manager.h"

namespace br {

// Texts are fmt patterns over {i} (the unit index), {error} (an error's text form), {message}
// (its message), {micros} and {currency} (a paid value) and {amount} (a reward's); a null
// text means no line.
struct FullScreenFormat {
  using Loaded = std::function<void(std::shared_ptr<sdk::FullScreenAd>, std::optional<sdk::LoadAdError>)>;
  void (*load)(sdk::AdNetwork&, const std::string& id, Loaded done);
  void (*show)(sdk::FullScreenAd&, std::function<void(sdk::Reward)> on_reward);

  std::vector<std::string> AdManager::*ids;
  AdManager::FullScreenAds AdManager::*ads;
  std::vector<AdManager::UnitIds> AdManager::*units;

  const char* load_operation = nullptr;  // names the load's completion in fault lines
  const char* units_missing = nullptr;   // show and destroy with no unit authored; load too when...
  bool load_reports_missing = false;     // ...this is set
  const char* load_out_of_range = nullptr;
  const char* load_error = nullptr;
  const char* load_empty = nullptr;
  const char* show_out_of_range = nullptr;       // after the failure action
  const char* show_out_of_range_bare = nullptr;  // the same, in the variant without a failure action
  const char* not_ready = nullptr;               // after the reload a show request starts
  const char* reward_granted = nullptr;          // after the reward, in the variant without a failure action
  const char* show_record_type = nullptr;        // a show record on reward: its ad type...
  const char* show_record_id = nullptr;          // ...and its identifier label

  const char* paid_line = nullptr;
  const char* paid_label = nullptr;  // the paid record's third string, before the identifier
  bool paid_line_first = false;
  const char* opened = nullptr;
  const char* closed = nullptr;
  const char* show_failed = nullptr;
};

extern const FullScreenFormat kInterstitialFormat;
extern const FullScreenFormat kRewardedFormat;
extern const FullScreenFormat kRewardedInterstitialFormat;

}  // namespace br
