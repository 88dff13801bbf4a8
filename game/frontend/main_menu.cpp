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

void MainMenu::on_awake() {
  Instance = this;
  refresh_coins();
}

void MainMenu::start() {
  Platform::of(*world()).set_target_frame_rate(0);
  Music->play();
  world()->time().scale = 1;
  Selection::carNumber = 1;
  Selection::levelNo = 1;
  Selection::i = 0;
  SelectCar();
  if (auto* ads = AdsController::instance(world())) {
    ads->hide_rectangle_banner();
    ads->show_top_banner();
  }
}

void MainMenu::update() {
  Music->volume = musicVolume;
  AudioListener::of(*world()).volume = AudioVolume;

  Object& pose = *at(Poses, Selection::carNumber - 1);
  Vec3 p = myCam->position();
  myCam->set_position(p + (pose.position() - p) * kCameraGlide);
  myCam->set_rotation(pose.rotation());

  refresh_coins();

  // Only from the main menu itself: not behind another panel, and without the "exit" ad.
  if (world()->input().back_key && mainMenuPanel->active_in_hierarchy()) {
    mainMenuPanel->set_active(false);
    exitPanel->set_active(true);
  }
}

void MainMenu::tap() { BtnTapSound->play(); }

void MainMenu::refresh_coins() { TotalCoins->text = "  " + std::to_string(settings(*this).get_int(keys::coins)); }

// ---- main-menu commands ------------------------------------------------------------------

void MainMenu::MainMenuSelection(std::string command) {
  using Steps = void (*)(MainMenu&);
  struct Command {
    std::string_view name;
    Steps steps;
  };
  static constexpr std::array<Command, 11> commands{{
      {"play",
       [](MainMenu& m) {
         m.mainMenuPanel->set_active(false);
         m.CarSelecitonPanel->set_active(true);
       }},
      {"setting",
       [](MainMenu& m) {
         m.mainMenuPanel->set_active(false);
         m.settingPanel->set_active(true);
         if (auto* ads = AdsController::instance(m.world())) ads->show_rectangle_banner();
       }},
      {"backfromsetting",
       [](MainMenu& m) {
         m.mainMenuPanel->set_active(true);
         m.settingPanel->set_active(false);
         if (auto* ads = AdsController::instance(m.world())) ads->hide_rectangle_banner();
       }},
      {"backfrommodeselection",
       [](MainMenu& m) {
         m.CarSelecitonPanel->set_active(true);
         m.ModeSelectionPanel->set_active(false);
         if (auto* ads = AdsController::instance(m.world())) ads->hide_rectangle_banner();
       }},
      {"backfromlevel",
       [](MainMenu& m) {
         m.ModeSelectionPanel->set_active(true);
         for (int k = 0; k < 3; ++k) at(m.LevelPanel, k)->set_active(false);
         m.levelSelectionPanel->set_active(false);
       }},
      {"exit",
       [](MainMenu& m) {
         m.mainMenuPanel->set_active(false);
         m.exitPanel->set_active(true);
         if (auto* ads = AdsController::instance(m.world())) ads->show_rectangle_banner();
       }},
      {"rateus", [](MainMenu& m) { Platform::of(*m.world()).open_url(m.rateUsLink); }},
      {"more", [](MainMenu& m) { Platform::of(*m.world()).open_url(m.developerPageLink); }},
      {"policy", [](MainMenu& m) { Platform::of(*m.world()).open_url(m.privacyPolicyLink); }},
      {"Steering",
       [](MainMenu& m) {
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
  for (const auto& c : commands)
    if (c.name == command) {
      tap();
      c.steps(*this);
      return;
    }
}

void MainMenu::ExitSelection(std::string command) {
  if (command == "yes") {
    tap();
    Platform::quit(*world());
  } else if (command == "no") {
    tap();
    exitPanel->set_active(false);
    mainMenuPanel->set_active(true);
    if (auto* ads = AdsController::instance(world())) ads->hide_rectangle_banner();
  }
}

// ---- settings ------------------------------------------------------------------------------

void MainMenu::Reset_Setting() {
  musicVolume = 1;
  AudioVolume = 1;
  for (Object* pair : {&*Sound_Buttons, &*Music_Buttons}) {
    pair->child(0).child(0).set_active(false);
    pair->child(1).child(0).set_active(true);
  }
}

void MainMenu::SuccesChangedSettingMsg() { start_sequence("Msg", Msg()); }

Sequence MainMenu::Msg() {
  SettingChangedMsg->set_active(true);
  co_await wait(2);
  SettingChangedMsg->set_active(false);
}

void MainMenu::open_promo(int index) { Platform::of(*world()).open_url(at(promoLinks, index)); }

// ---- registration --------------------------------------------------------------------------

namespace {
const Registration<MainMenu> reg("MainMenu", [](TypeBuilder<MainMenu>& t) {
  t.static_field("levelNo", &Selection::levelNo)
      .static_field("SoundNo", &Selection::SoundNo)
      .static_field("controlNo", &Selection::controlNo)
      .static_field("carNumber", &Selection::carNumber)
      .static_field("mode", &Selection::mode)
      .static_field("Instance", &MainMenu::Instance)
      .static_field("i", &Selection::i);
  t.field("mainMenuPanel", &MainMenu::mainMenuPanel)
      .field("loadingPanel", &MainMenu::loadingPanel)
      .field("levelSelectionPanel", &MainMenu::levelSelectionPanel)
      .field("CarSelecitonPanel", &MainMenu::CarSelecitonPanel)
      .field("settingPanel", &MainMenu::settingPanel)
      .field("exitPanel", &MainMenu::exitPanel)
      .field("ModeSelectionPanel", &MainMenu::ModeSelectionPanel)
      .field("SettingChangedMsg", &MainMenu::SettingChangedMsg)
      .field("Sound_Buttons", &MainMenu::Sound_Buttons)
      .field("Music_Buttons", &MainMenu::Music_Buttons)
      .field("Music", &MainMenu::Music)
      .field("BtnTapSound", &MainMenu::BtnTapSound)
      .readonly("musicVolume", &MainMenu::music_volume)
      .readonly("AudioVolume", &MainMenu::audio_volume)
      .field("car1", &MainMenu::car1)
      .field("car2", &MainMenu::car2)
      .field("car3", &MainMenu::car3)
      .field("car4", &MainMenu::car4)
      .field("left", &MainMenu::left)
      .field("right", &MainMenu::right)
      .field("Specification", &MainMenu::Specification)
      .field("SelectButton", &MainMenu::SelectButton)
      .field("BuyButton", &MainMenu::BuyButton)
      .field("PopUpEnough", &MainMenu::PopUpEnough)
      .field("PopUpSuccess", &MainMenu::PopUpSuccess)
      .field("CarCoins", &MainMenu::CarCoins)
      .field("TotalCoins", &MainMenu::TotalCoins)
      .field("myCam", &MainMenu::myCam)
      .field("Poses", &MainMenu::Poses)
      .field("LevelPanel", &MainMenu::LevelPanel)
      .field("rateUsLink", &MainMenu::rateUsLink)
      .field("developerPageLink", &MainMenu::developerPageLink)
      .field("privacyPolicyLink", &MainMenu::privacyPolicyLink)
      .field("promoLinks", &MainMenu::promoLinks);
  t.op("MainMenuSelection", &MainMenu::MainMenuSelection)
      .op("ExitSelection", &MainMenu::ExitSelection)
      .op("updatevolume", &MainMenu::updatevolume)
      .op("updateAudioListner", &MainMenu::updateAudioListner)
      .op("SoundON", &MainMenu::SoundON)
      .op("SoundOFF", &MainMenu::SoundOFF)
      .op("MusicON", &MainMenu::MusicON)
      .op("MusicOFF", &MainMenu::MusicOFF)
      .op("Reset_Setting", &MainMenu::Reset_Setting)
      .op("SuccesChangedSettingMsg", &MainMenu::SuccesChangedSettingMsg)
      .op("PromoLink1", &MainMenu::PromoLink1)
      .op("PromoLink2", &MainMenu::PromoLink2)
      .op("PromoLink3", &MainMenu::PromoLink3)
      .op("PromoLink4", &MainMenu::PromoLink4)
      .op("PromoLink5", &MainMenu::PromoLink5)
      .op("SelectCar", &MainMenu::SelectCar)
      .op("CarNumberIncrease", &MainMenu::CarNumberIncrease)
      .op("CarNumberDecrease", &MainMenu::CarNumberDecrease)
      .op("BuyMethod", &MainMenu::BuyMethod)
      .op("truckSelection", &MainMenu::truckSelection)
      .op("Modeselection", &MainMenu::Modeselection)
      .op("LevelsSelection", &MainMenu::LevelsSelection);
});
}  // namespace

}  // namespace br
