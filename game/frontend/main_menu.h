// The menu scene's script: main menu, settings, links and exit dialog (main_menu.cpp), the
// vehicle showroom (showroom.cpp) and the mode and level choice (mode_level.cpp).
// Depends on the engine, the current selection and saved progress (game/state) and the ad facade.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/fault.h"
#include "engine/core/object.h"
#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class MainMenu : public Script {
 public:
  // Published on wake; the current selection lives in br::Selection (game/state/selection.h).

  // Panels
  Ref<Object> main_menu_panel;
  Ref<Object> loading_panel;
  Ref<Object> level_selection_panel;
  Ref<Object> car_selection_panel;
  Ref<Object> setting_panel;
  Ref<Object> exit_panel;
  Ref<Object> mode_selection_panel;
  Ref<Object> setting_changed_msg;
  // Child 0 is the off choice, child 1 the on choice; each choice's first child is its mark.
  Ref<Object> sound_buttons;
  Ref<Object> music_buttons;

  // Sound
  Ref<AudioSource> music;
  Ref<AudioSource> btn_tap_sound;

 private:
  // Script-only: every load of the menu starts at full volume, nothing is saved.
  float music_volume_ = 1;
  float audio_volume_ = 1;

 public:
  // Showroom
  Ref<Object> car1, car2, car3, car4;
  Ref<Object> left, right;
  std::vector<Ref<Object>> vehicle_cards;  // the showroom card of each vehicle, shown with its model
  Ref<Object> select_button, buy_button;
  Ref<Object> pop_up_enough, pop_up_success;
  Ref<Text> car_coins;  // its parent object is the price badge
  Ref<Text> total_coins;
  Ref<Object> my_cam;
  std::vector<Ref<Object>> poses;

  // Level pages, one per mode
  std::vector<Ref<Object>> level_panel;

  // Links of our own, authored in the menu scene
  std::string rate_us_link;
  std::string developer_page_link;
  std::string privacy_policy_link;
  std::vector<std::string> promo_links;  // PromoLink1 opens entry 0, and so on

  // Hooks
  void on_awake() override;
  void start() override;
  void update() override;

  // Main menu, settings, exit, links
  void main_menu_selection(std::string command);
  void exit_selection(std::string command);
  void update_volume(float volume) { music_volume_ = volume; }
  void update_audio_listener(float volume) { audio_volume_ = volume; }
  float music_volume() const { return music_volume_; }
  float audio_volume() const { return audio_volume_; }
  void sound_on() { audio_volume_ = 1; }
  void sound_off() { audio_volume_ = 0; }
  void music_on() { music_volume_ = 1; }
  void music_off() { music_volume_ = 0; }
  void reset_setting();
  void success_changed_setting_msg();
  void promo_link1() { open_promo(0); }
  void promo_link2() { open_promo(1); }
  void promo_link3() { open_promo(2); }
  void promo_link4() { open_promo(3); }
  void promo_link5() { open_promo(4); }

  // Showroom
  void select_car();
  void car_number_increase();
  void car_number_decrease();
  void buy_method();
  void truck_selection(std::string command);

  // Mode and level choice
  void mode_selection(std::string command);
  void levels_selection(std::string command);

 private:
  void tap();
  void refresh_coins();
  void open_promo(int index);
  Object& price_badge();

  Sequence msg();
  Sequence success_load();
  Sequence not_enough_load();
  Sequence load_scene();
};

}  // namespace br
