// The ad facade: the game's only way to ads. Applies the ads-removed switch, picks the ad
// manager's operation, runs the full-screen loading countdowns and arms the app-open skip.
// Depends on AdManager (ad_manager.h) and the saved-settings store.
// Placements call it as `if (auto* ads = AdsController::instance(world())) ads->show_top_banner();`
// so that a scene started without the boot scene's services goes on without ads.
#pragma once
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/script.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/ads/ad_manager.h"

namespace br {

// Objects of the loading countdown.
struct LoadingCountdownObjects {
  Ref<Object> canvas;
  Ref<Object> timer_panel;
  Ref<Object> backdrop;
  int seconds = 5;
  Ref<Text> display;
};

class AdsController : public Script {
 public:
  using Action = AdManager::Action;
  using RewardActions = AdManager::RewardActions;
  // How a loading countdown runs; the defaults are the placements' countdown.
  struct CountdownOptions {
    bool show_when_loaded = false;  // end early once the ad has loaded
    bool show_backdrop = true;
    bool pause_game_time = true;
  };

  bool test_mode = true;
  Ref<AdManager> manager_ref;
  LoadingCountdownObjects countdown;
  bool ads_removed = false;

  // The world's facade, or null (a scene started without the boot scene).
  static AdsController* instance(World* w) { return w ? w->state<Ref<AdsController>>().get() : nullptr; }

  void on_awake() override;
  void start() override;
  void on_application_quit() override;

  // Shortcuts for placements and buttons, by banner position.
  void show_top_banner();
  void hide_top_banner();
  void show_top_left_banner();
  void hide_top_left_banner();
  void show_rectangle_banner();
  void hide_rectangle_banner();
  void hide_all_banners();
  void show_interstitial();
  void show_interstitial_after_countdown();
  void show_rewarded(RewardActions actions);
  void show_rewarded_after_countdown(RewardActions actions);
  void test_show_reward();
  void test_reward() {}

  // General operations by unit index.
  void show_banner(int index);
  void hide_banner(int index);
  void destroy_banner(int index);
  void show_interstitial_unit(int index);
  void show_interstitial_countdown(int index, CountdownOptions options);
  void show_rewarded_unit(int index, RewardActions actions);
  void show_rewarded_countdown(int index, RewardActions actions, CountdownOptions options);

 private:
  // What one loading countdown does besides counting: before the first second, whether the
  // ad is there to end early, and what follows the last second.
  struct CountdownSteps {
    std::function<void()> prepare;
    std::function<bool()> loaded;
    std::function<void()> finish;
  };
  // Real-time seconds with the game's time scale held as asked.
  Sequence run_countdown(CountdownOptions options, CountdownSteps steps);
  void open_countdown(const CountdownOptions& options);
  void show_remaining(float seconds);
  void close_countdown();
  AdManager& manager() const;
};

}  // namespace br
