// Small scene scripts beside the ad facade: LoadAds offers an ad when its panel opens,
// AdEventController forwards enable/disable to authored events and offers banner buttons,
// RewardedCounter counts rewarded views towards a goal. Depends on AdsController.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/script.h"
#include "engine/ui/bound_call.h"
#include "engine/ui/text.h"

namespace br {

class LoadAds : public Script {
 public:
  void on_enable() override;
  void on_disable() override;
};

class AdEventController : public Script {
 public:
  std::vector<BoundCall> onEnable;
  std::vector<BoundCall> onDisable;

  void on_enable() override;
  void on_disable() override;

  void Show_MrectBanner_BottomLeft();
  void Hide_MrectBanner_BottomLeft();
  void Show_SimpleBanner_Top();
  void Show_SimpleBanner_TopRight();
  void Show_SimpleBanner_TopLeft();
  void Hide_SimpleBanner_Top();
  void Hide_SimpleBanner_TopRight();
  void Hide_SimpleBanner_TopLeft();
};

class RewardedCounter : public Script {
 public:
  std::string _CountKey;
  Ref<Text> _WatchedCountText;
  Ref<Text> _TotalCountText;
  int _WatchCount = 0;
  int _TotalCount = 0;
  std::string _RewardSound;
  std::string _CounterSound;
  std::vector<BoundCall> _OnRewarded;
  Ref<AudioSource> _aS;

  void on_enable() override;

  void Rewarded();
  void ShowRewarded() {}
  void Destroyit();

 private:
  void show_counts();
};

}  // namespace br
