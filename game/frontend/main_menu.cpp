// The menu's wake, start and per-frame steps, main-menu and settings commands, the exit
// dialog, the links, and the registration of every MainMenu field and operation.
// Depends on game/state for the selection and the store, game/ads for the ad placements and
// the vehicle package's control-scheme setting.
#include "game/frontend/main_menu.h"

#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/scene/registry.h"
#include "game/ads/ads_controller.h"
#include "game/state/saved_progress.h"
#include "game/state/selection.h"
#include "vehicle/mobile_controls.h"

namespace br {
namespace {
// The share of the remaining distance the camera closes each frame, whatever the frame time.
constexpr float kCameraGlide = 0.06f;
}  // namespace

// Publishes this menu in the world's state and fills in the coin label before the first update.
void MainMenu::on_awake() {
  world()->state<Ref<MainMenu>>() = this;
  refresh_coins();
}

// Puts the shared selection back to its first entries before select_car runs, so a choice left
// from an earlier visit does not carry over.
void MainMenu::start() {
  Platform::of(*world()).set_target_frame_rate(0);
  music->play();
  // The scale belongs to the world, not to this scene. A 0 left over from elsewhere would stall
  // the game-time wait in msg().
  world()->time().scale = 1;
  // Vehicles count from 1 while poses count from 0, so this value makes update() use pose entry 0.
  selection(*this).car_number = 1;
  selection(*this).level_no = 1;
  selection(*this).truck = 0;
  select_car();
  // The controller may be absent; each use in this file tests for it, so the menu also works
  // without ads.
  if (auto* ads = AdsController::instance(world())) {
    ads->hide_rectangle_banner();
    ads->show_top_banner();
  }
}

// Applies both volumes every frame, so the setters only store a number. A volume written straight
// to the music source would last only until the next update.
void MainMenu::update() {
  music->volume = music_volume_;
  AudioListener::of(*world()).volume = audio_volume_;

  Object& pose = *at(poses, selection(*this).car_number - 1);
  Vec3 p = my_cam->position();
  // Moves a fixed share of the gap: from 10 units away the camera moves 0.6, leaving 9.4, then
  // 0.564, leaving 8.836. It therefore slows as it nears the pose, and follows a new vehicle
  // without any extra state.
  my_cam->set_position(p + (pose.position() - p) * kCameraGlide);
  // The rotation is taken over at once; only the position glides.
  my_cam->set_rotation(pose.rotation());

  // Reading the stored coins each frame shows a changed balance without the code that changed it
  // having to tell the label.
  refresh_coins();

  // Only from the main menu itself: not behind another panel, and without the "exit" ad.
  if (world()->input().back_key && main_menu_panel->active_in_hierarchy()) {
    // Hiding the main panel also makes the condition above false, so a key held over several
    // frames opens the dialog once.
    main_menu_panel->set_active(false);
    exit_panel->set_active(true);
  }
}

void MainMenu::tap() { btn_tap_sound->play(); }

// The two leading spaces are part of the label: 250 coins show as "  250".
void MainMenu::refresh_coins() { total_coins->text = "  " + std::to_string(settings(*this).get_int(keys::coins)); }

// ---- main-menu commands ------------------------------------------------------------------

void MainMenu::main_menu_selection(std::string command) {
  using Steps = void (*)(MainMenu&);
  // The steps capture nothing and take the menu as an argument, so they convert to plain function
  // pointers and the table can be constexpr.
  struct Command {
    std::string_view name;
    Steps steps;
  };
  // Names match exactly, including case: "setting" is lower case but "Steering" is not. The array
  // size is written out, so a new command needs it raised as well.
  static constexpr std::array<Command, 11> commands{{
      {"play",
       [](MainMenu& m) {
         m.main_menu_panel->set_active(false);
         m.car_selection_panel->set_active(true);
       }},
      {"setting",
       [](MainMenu& m) {
         m.main_menu_panel->set_active(false);
         m.setting_panel->set_active(true);
         // The rectangle banner accompanies the settings panel; "backfromsetting" hides it again,
         // so the two commands must stay paired.
         if (auto* ads = AdsController::instance(m.world())) ads->show_rectangle_banner();
       }},
      {"backfromsetting",
       [](MainMenu& m) {
         m.main_menu_panel->set_active(true);
         m.setting_panel->set_active(false);
         if (auto* ads = AdsController::instance(m.world())) ads->hide_rectangle_banner();
       }},
      {"backfrommodeselection",
       [](MainMenu& m) {
         m.car_selection_panel->set_active(true);
         m.mode_selection_panel->set_active(false);
         if (auto* ads = AdsController::instance(m.world())) ads->hide_rectangle_banner();
       }},
      {"backfromlevel",
       [](MainMenu& m) {
         m.mode_selection_panel->set_active(true);
         // mode_selection opens one page and closes no other, so all three are closed here.
         // Otherwise going back from "Indoor" and choosing "Outdoor" would leave both pages
         // active. The list must hold at least three entries.
         for (int k = 0; k < 3; ++k) at(m.level_panel, k)->set_active(false);
         m.level_selection_panel->set_active(false);
       }},
      {"exit",
       [](MainMenu& m) {
         m.main_menu_panel->set_active(false);
         m.exit_panel->set_active(true);
         // The "no" answer in exit_selection hides this banner again.
         if (auto* ads = AdsController::instance(m.world())) ads->show_rectangle_banner();
       }},
      {"rateus", [](MainMenu& m) { Platform::of(*m.world()).open_url(m.rate_us_link); }},
      {"more", [](MainMenu& m) { Platform::of(*m.world()).open_url(m.developer_page_link); }},
      {"policy", [](MainMenu& m) { Platform::of(*m.world()).open_url(m.privacy_policy_link); }},
      {"Steering",
       [](MainMenu& m) {
         // The stored number and the live scheme are set together and must agree: 1 goes with the
         // steering wheel, 0 with the touch buttons.
         settings(m).set_int(keys::control, 1);
         Log::info("Steering");
         MobileControls::set_scheme(*m.world(), ControlScheme::steering_wheel);
       }},
      {"Arrows",
       [](MainMenu& m) {
         settings(m).set_int(keys::control, 0);
         Log::info("Arrows");
         MobileControls::set_scheme(*m.world(), ControlScheme::touch_buttons);
       }},
  }};
  // Only a recognised command makes the tap sound; an unknown string leaves the menu as it was.
  for (const auto& c : commands)
    if (c.name == command) {
      tap();
      c.steps(*this);
      return;
    }
}

// Any answer other than "yes" or "no" is ignored without a sound, and the dialog stays open.
void MainMenu::exit_selection(std::string command) {
  if (command == "yes") {
    tap();
    Platform::quit(*world());
  } else if (command == "no") {
    tap();
    exit_panel->set_active(false);
    main_menu_panel->set_active(true);
    // Runs however the dialog was opened, even after the back key, which shows no banner itself.
    if (auto* ads = AdsController::instance(world())) ads->hide_rectangle_banner();
  }
}

// ---- settings ------------------------------------------------------------------------------

void MainMenu::reset_setting() {
  // Only the fields change here; update() passes them to the music source and the listener on its
  // next run.
  music_volume_ = 1;
  audio_volume_ = 1;
  // Both pairs share one layout, so one loop serves them: the mark under the off choice goes out
  // and the one under the on choice comes on, matching the full volumes set above.
  for (Object* pair : {&*sound_buttons, &*music_buttons}) {
    pair->child(0).child(0).set_active(false);
    pair->child(1).child(0).set_active(true);
  }
}

// msg() is a coroutine, so it is handed to start_sequence to be run over the coming frames instead
// of blocking the caller.
void MainMenu::success_changed_setting_msg() { start_sequence("Msg", msg()); }

Sequence MainMenu::msg() {
  setting_changed_msg->set_active(true);
  // The wait counts game time, so while the time scale is 0 the message stays up.
  co_await wait(2);
  setting_changed_msg->set_active(false);
}

// The index counts from 0: promo_link5 asks for entry 4, so five links are needed for all five
// operations to have a target.
void MainMenu::open_promo(int index) { Platform::of(*world()).open_url(at(promo_links, index)); }

// ---- registration --------------------------------------------------------------------------

namespace {
// The strings are the names used for lookup, and spellings such as "CarSelecitonPanel" and
// "updateAudioListner" are part of them. Correcting one would break whatever still refers to it by
// the old name.
const Registration<MainMenu> reg("MainMenu", [](TypeBuilder<MainMenu>& t) {
  // These names lead to the world's Selection, not to members of the menu. Each function returns a
  // reference, so a write through the name changes the shared selection itself; the leading plus
  // turns the lambda into a plain function pointer.
  t.static_field("levelNo", +[](World& w) -> decltype(Selection::level_no)& { return selection(w).level_no; })
      .static_field("SoundNo", +[](World& w) -> decltype(Selection::sound_no)& { return selection(w).sound_no; })
      .static_field("controlNo", +[](World& w) -> decltype(Selection::control_no)& { return selection(w).control_no; })
      .static_field("carNumber", +[](World& w) -> decltype(Selection::car_number)& { return selection(w).car_number; })
      .static_field("mode", +[](World& w) -> decltype(Selection::mode)& { return selection(w).mode; })
      .instance_field("Instance")
      .static_field("i", +[](World& w) -> decltype(Selection::truck)& { return selection(w).truck; });
  // The two volumes are registered through their getters as read-only, so changes go through
  // operations such as "updatevolume" and "SoundOFF".
  t.field("mainMenuPanel", &MainMenu::main_menu_panel)
      .field("loadingPanel", &MainMenu::loading_panel)
      .field("levelSelectionPanel", &MainMenu::level_selection_panel)
      .field("CarSelecitonPanel", &MainMenu::car_selection_panel)
      .field("settingPanel", &MainMenu::setting_panel)
      .field("exitPanel", &MainMenu::exit_panel)
      .field("ModeSelectionPanel", &MainMenu::mode_selection_panel)
      .field("SettingChangedMsg", &MainMenu::setting_changed_msg)
      .field("Sound_Buttons", &MainMenu::sound_buttons)
      .field("Music_Buttons", &MainMenu::music_buttons)
      .field("Music", &MainMenu::music)
      .field("BtnTapSound", &MainMenu::btn_tap_sound)
      .readonly("musicVolume", &MainMenu::music_volume)
      .readonly("AudioVolume", &MainMenu::audio_volume)
      .field("car1", &MainMenu::car1)
      .field("car2", &MainMenu::car2)
      .field("car3", &MainMenu::car3)
      .field("car4", &MainMenu::car4)
      .field("left", &MainMenu::left)
      .field("right", &MainMenu::right)
      .field("Specification", &MainMenu::vehicle_cards)
      .field("SelectButton", &MainMenu::select_button)
      .field("BuyButton", &MainMenu::buy_button)
      .field("PopUpEnough", &MainMenu::pop_up_enough)
      .field("PopUpSuccess", &MainMenu::pop_up_success)
      .field("CarCoins", &MainMenu::car_coins)
      .field("TotalCoins", &MainMenu::total_coins)
      .field("myCam", &MainMenu::my_cam)
      .field("Poses", &MainMenu::poses)
      .field("LevelPanel", &MainMenu::level_panel)
      .field("rateUsLink", &MainMenu::rate_us_link)
      .field("developerPageLink", &MainMenu::developer_page_link)
      .field("privacyPolicyLink", &MainMenu::privacy_policy_link)
      .field("promoLinks", &MainMenu::promo_links);
  t.op("MainMenuSelection", &MainMenu::main_menu_selection)
      .op("ExitSelection", &MainMenu::exit_selection)
      .op("updatevolume", &MainMenu::update_volume)
      .op("updateAudioListner", &MainMenu::update_audio_listener)
      .op("SoundON", &MainMenu::sound_on)
      .op("SoundOFF", &MainMenu::sound_off)
      .op("MusicON", &MainMenu::music_on)
      .op("MusicOFF", &MainMenu::music_off)
      .op("Reset_Setting", &MainMenu::reset_setting)
      .op("SuccesChangedSettingMsg", &MainMenu::success_changed_setting_msg)
      .op("PromoLink1", &MainMenu::promo_link1)
      .op("PromoLink2", &MainMenu::promo_link2)
      .op("PromoLink3", &MainMenu::promo_link3)
      .op("PromoLink4", &MainMenu::promo_link4)
      .op("PromoLink5", &MainMenu::promo_link5)
      .op("SelectCar", &MainMenu::select_car)
      .op("CarNumberIncrease", &MainMenu::car_number_increase)
      .op("CarNumberDecrease", &MainMenu::car_number_decrease)
      .op("BuyMethod", &MainMenu::buy_method)
      .op("truckSelection", &MainMenu::truck_selection)
      .op("Modeselection", &MainMenu::mode_selection)
      .op("LevelsSelection", &MainMenu::levels_selection);
});
}  // namespace

}  // namespace br
