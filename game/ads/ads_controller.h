// The ad facade: the game's only way to ads. Applies the ads-removed switch, picks the ad
// manager's operation, runs the full-screen loading countdowns and arms the app-open skip.
// Depends on AdmobManager (admob_manager.h) and the saved-settings store.
// Placements call it as `if (auto* ads = AdsController::Instance.get()) ads->ShowBanner_TopAddaptive();`
// so that a scene started without the boot scene's services goes on without ads.
#pragma once
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class AdmobManager;

// Objects of the loading countdown.
struct _loadingAdStuff {
  Ref<Object> Canvas;
  Ref<Object> _Timer_Panel;
  Ref<Object> _BackGround;
  int _CountdownTime = 5;
  Ref<Text> _CountdownDisplay;
};

class AdsController : public Script {
 public:
  using Action = std::function<void()>;

  static inline Ref<AdsController> Instance;

  bool TestMode = true;
  Ref<AdmobManager> _admobManager;
  _loadingAdStuff _LoadingAdStuff;
  bool _adsRemoved = false;

  void on_awake() override;
  void start() override;
  void on_application_quit() override;

  // Shortcuts for placements and buttons.
  void ShowBanner_TopAddaptive();
  void HideBanner_TopAddaptive();
  void ShowBanner_TopLeft();
  void HideBanner_TopLeft();
  void ShowBanner_MrectBottomLeft();
  void HideBanner_MrectBottomLeft();
  void HideAllBanners();
  void ShowInterstitialAd_Admob();
  void ShowInterstitialAd_Loading_Admob();
  void ShowRewardedAd_Admob(Action reward, Action failure = nullptr);
  void ShowRewardedAd_Loading_Admob(Action reward, Action failure = nullptr);
  void Test_ShowReward();
  void Test_Reward() {}

  // General operations by unit index.
  void ShowBanner_Admob(int index);
  void HideBanner_Admob(int index);
  void DestroyBanner_Admob(int index);
  void ShowInterstitial(int index);
  void ShowInterstitial_Loading(int index, bool show_when_loaded, bool show_backdrop, bool pause_game_time);
  void ShowRewardedAd(int index, Action reward, Action failure);
  void ShowRewarded_Loading(int index, Action reward, Action failure, bool show_when_loaded, bool show_backdrop,
                            bool pause_game_time);

 private:
  // The loading countdowns: real-time seconds with the game's time scale held as asked.
  Sequence Countdown(int index, bool show_when_loaded, bool show_backdrop, bool pause_game_time);
  Sequence Countdown(int index, Action reward, Action failure, bool show_when_loaded, bool show_backdrop,
                     bool pause_game_time);
  void open_countdown(bool show_backdrop, bool pause_game_time);
  void show_remaining(float seconds);
  void close_countdown();
  AdmobManager& manager() const;
};

}  // namespace br
