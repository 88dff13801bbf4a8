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
  std::vector<BoundCall> on_enable_calls;
  std::vector<BoundCall> on_disable_calls;

  void on_enable() override;
  void on_disable() override;

  void show_rectangle_banner();
  void hide_rectangle_banner();
  // The simple banners have no unit; their buttons only log their name.
  void show_simple_banner_top();
  void show_simple_banner_top_right();
  void show_simple_banner_top_left();
  void hide_simple_banner_top();
  void hide_simple_banner_top_right();
  void hide_simple_banner_top_left();
};

class RewardedCounter : public Script {
 public:
  std::string count_key;  // the saved-settings key of the count
  Ref<Text> watched_count_text;
  Ref<Text> total_count_text;
  int watch_count = 0;
  int total_count = 0;
  std::string reward_sound;
  std::string counter_sound;
  std::vector<BoundCall> on_rewarded;
  Ref<AudioSource> sound_source;

  void on_enable() override;

  void rewarded();
  void show_rewarded() {}
  void destroy_it();

 private:
  void show_counts();
};

}  // namespace br
