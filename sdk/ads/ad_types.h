// Value types of the simulated ad network: sizes, positions, requests, errors, paid values,
// rewards, response and initialisation information, request configuration, and the small
// event type every ad object raises. No behaviour beyond text forms.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace br::sdk {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* name(AdFormat f);

// Screen anchors in the network's numbering.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* name(AdPosition p);
inline constexpr int kAdPositionCount = 7;

struct AdSize {
  static constexpr int FullWidth = -1;

  int width = 0;   // density-independent pixels; FullWidth for an adaptive banner
  int height = 0;  // 0 for an adaptive banner: the network picks it
  bool adaptive = false;

  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  static AdSize IABBanner() { return {468, 60, false}; }
  static AdSize Leaderboard() { return {728, 90, false}; }
  static AdSize CurrentOrientationAnchoredAdaptive(int width) { return {width, 0, true}; }

  // An empty size (never chosen) cannot be loaded.
  bool empty() const { return !adaptive && (width <= 0 || height <= 0); }
  bool operator==(const AdSize&) const = default;
};
std::string to_string(const AdSize& s);

struct AdRequest {};

// Error codes follow the real network's: 0 internal, 1 invalid request, 2 network, 3 no fill.
struct AdError {
  int code = 0;
  std::string domain = "com.google.android.gms.ads";
  std::string message;
};
using LoadAdError = AdError;
std::string to_string(const AdError& e);

struct AdValue {
  std::int64_t value_micros = 0;
  std::string currency_code = "USD";
};

struct Reward {
  std::string type = "coins";
  double amount = 1;
};

struct ResponseInfo {
  std::string response_id;
  std::string adapter = "com.google.ads.mediation.simulated.SimulatedAdapter";
};
std::string to_string(const ResponseInfo& r);

struct InitializationStatus {
  std::map<std::string, std::string> adapters;  // adapter name to its state
};

struct RequestConfiguration {
  std::optional<bool> tag_for_child_directed_treatment;
  std::optional<bool> tag_for_under_age_of_consent;
  bool same_app_key_enabled = false;
};

// Subscribers of one ad event; raising calls a snapshot, so a handler may subscribe more.
template <class... A>
class Event {
 public:
  void subscribe(std::function<void(A...)> h) { handlers_.push_back(std::move(h)); }
  void raise(A... args) const {
    auto snapshot = handlers_;
    for (auto& h : snapshot) h(args...);
  }
  void clear() { handlers_.clear(); }
  std::size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::function<void(A...)>> handlers_;
};

}  // namespace br::sdk
